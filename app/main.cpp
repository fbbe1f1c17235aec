// squadfire: the game. It opens a window where there is a display and plays there; with
// --headless, or without a display, it starts the build's first scene, or --scene, runs --frames
// frames at a fixed frame time and prints what it did, the last line being
// "scene=<active scene> frames=<N> time=<game time>".

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/autoplay_run.h"
#include "app/command_line.h"
#include "app/replay_settings.h"
#include "app/run_settings.h"
#include "app/window_run.h"
#include "game/game_setup.h"
#include "game/gun_selection_script.h"
#include "game/level_table.h"
#include "game/saved_keys.h"
#include "game/scene_names.h"
#include "npc/ai.h"
#include "npc/behaviour_trace.h"
#include "platform/engine/base/data_folders.h"
#include "platform/engine/base/heap.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/core/runtime.h"

namespace {

std::filesystem::path DefaultContentDir() {
  if (const char* dir = std::getenv("SF_CONTENT_DIR")) return dir;
  return SF_DEFAULT_CONTENT_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  engine::UseOneHeapArena();
  app::Options options;
  std::string error;
  if (!app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "squadfire: " << error << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << app::Usage();
    return 0;
  }
  bool windowed = !options.headless;
  if (windowed && !app::DisplayAvailable()) {
    if (options.screenshot) {
      std::cerr << "squadfire: --screenshot needs a display (run it under xvfb-run)\n";
      return 2;
    }
    std::cerr << "squadfire: no display; running headless\n";
    windowed = false;
  }

  if (options.dataDir) {
    const std::string problem = engine::DataFolders::PrepareNamedFolder(*options.dataDir);
    if (!problem.empty()) {
      std::cerr << "squadfire: --data-dir " << problem << "\n";
      return 2;
    }
  }

  game::RegisterGameComponents();
  // --trace-npc: one line per decision of that NPC, "npc <name> <time> <routine>: <branch>", in
  // a plain run and in the bot's missions alike.
  if (options.traceNpc) {
    npc::WatchNpcDecisions(*options.traceNpc, [](const npc::AI& watched, const npc::Decision& decision) {
      std::printf("npc %s %s\n", watched.object().name().c_str(), decision.Describe().c_str());
    });
  }
  // The bot plays on runtimes of its own, in a window when there is one.
  if (options.autoplay) return app::RunAutoplay(options, options.contentDir.value_or(DefaultContentDir()), windowed);
  engine::RuntimeConfig config;
  config.contentDir = options.contentDir.value_or(DefaultContentDir());
  config.libraryContentDir = SF_LIBRARY_CONTENT_DIR;
  config.dataDir = options.dataDir;
  config.seed = options.seed;
  // Headless runs are replays of their seed (0 when none is given): background loads switch in
  // at a fixed frame, so a slow machine plays the same run as a fast one.
  if (!windowed) config.deterministicLoadFrames = app::kReplayLoadFrames;
  engine::Runtime runtime(config);
  if (!runtime.ok()) {
    std::cerr << "squadfire: " << runtime.error() << "\n";
    return 2;
  }
  // A headless run (tests, benchmarks, a bot) never touches the sound card unless asked to, so
  // it prints only our own lines; asked for, a missing device is an error worth a line.
  engine::EngineServiceOptions services;
  if (options.sound) {
    services.audio = engine::AudioBackendChoice::OpenAL;
  } else {
    services.audio = windowed ? engine::AudioBackendChoice::Auto : engine::AudioBackendChoice::Silent;
  }
  engine::AddEngineServices(runtime, services);
  app::ApplyRunSettings(options, runtime);

  std::string scene = options.scene.value_or(runtime.build().firstScene);
  // --level in a window without the bot: straight into that mission, as the level selection
  // would start it.
  if (windowed && options.levelGiven && !options.scene) {
    if (!game::FindLevelRow(options.level)) {
      std::cerr << "squadfire: --level " << options.level << " has no mission: levels are 0 to "
                << game::kLevelTable.size() - 1 << "\n";
      return 2;
    }
    engine::KeyStore& keys = runtime.keys();
    keys.SetInt(game::keys::kLevel, options.level);
    // A store never visited leaves no gun chosen: the store's first gun, as opening it would.
    if (keys.GetInt(game::keys::kCurrentGunIndex) < game::kFirstStoreSlot) {
      keys.SetInt(game::keys::kCurrentGunIndex, game::kFirstStoreSlot);
    }
    scene = game::scenes::kGameplay;
  }
  // A bad or unknown scene is reported by the runtime's log in one line.
  if (!runtime.StartScene(scene).empty()) return 2;
  int frames = 0;
  if (windowed) {
    std::string problem;
    switch (app::RunInWindow(runtime, options, frames, problem)) {
      case app::WindowRunResult::Done:
        std::printf("scene=%s frames=%d time=%.3f\n", runtime.activeSceneName().c_str(), frames, runtime.clock().time());
        return 0;
      case app::WindowRunResult::Failed:
        std::cerr << "squadfire: " << problem << "\n";
        return 1;
      case app::WindowRunResult::NoWindow:
        if (options.screenshot) {
          std::cerr << "squadfire: " << problem << "\n";
          return 1;
        }
        std::cerr << "squadfire: " << problem << "; running headless\n";
        break;
    }
  }
  while (frames < options.frames && !runtime.app().quitRequested()) {
    runtime.Frame(options.frameTime);
    ++frames;
  }
  std::printf("scene=%s frames=%d time=%.3f\n", runtime.activeSceneName().c_str(), frames, runtime.clock().time());
  return 0;
}
