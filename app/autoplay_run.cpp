#include "app/autoplay_run.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <fstream>
#include <iostream>
#include <string>

#include "app/frame_pacer.h"
#include "app/replay_settings.h"
#include "app/run_settings.h"
#include "bot/autoplay.h"
#include "bot/human_play.h"
#include "game/combat_sounds.h"
#include "game/level_table.h"
#include "game/saved_keys.h"
#include "platform/engine/base/heap.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/core/runtime.h"
#include "platform/window/game_window.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_hit_log.h"

namespace app {
namespace {

// Game seconds past the level's time limit for the result panel's delay; a mission that has not
// ended by then is stuck. The way through the menus waits on the level's background load, which
// takes real time, so it has a wall-clock limit instead.
constexpr float kSecondsAfterTheLimit = 30.0f;
constexpr auto kMenuWallClockLimit = std::chrono::seconds(180);

enum class MissionEnd { Result, Stuck, Broken, Closed };

// A run with sound logs each sound the fights play, timed from when the output opened, so a
// recording of the output (OpenAL Soft's wave writer) can be checked against it.
std::chrono::steady_clock::time_point soundStart;

void LogSound(std::string_view slot, float distance) {
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - soundStart).count();
  std::printf("sound t=%.3f slot=%.*s distance=%.1f\n", t, static_cast<int>(slot.size()), slot.data(), distance);
}

struct Summary {
  int level = 0;
  bool won = false;
  int kills = 0;
  int timeLeft = 0;
  int coins = 0;
  bool seeded = false;
  int healthLeft = 0;    // the health bar at the end, in hundredths
  int triggerPulls = 0;
  long frames = 0;       // frames the runtime ran, from the splash to the result panel
  std::string hits = fps::SummarizePlayerHits({});  // who hurt the player, and how
  std::string ended = "won";  // won, shot_down, timed_out or other (as the fail panel says)
};

// How the mission ended, as the result panel tells it.
std::string EndedBy(const bot::ScreenReading& screen) {
  if (screen.result == bot::Result::Won) return "won";
  if (screen.failCause == "SHOT DOWN") return "shot_down";
  if (screen.failCause == "TIME'S UP") return "timed_out";
  return "other";
}

MissionEnd PlayMission(const Options& options, const std::filesystem::path& contentDir, int level, uint64_t seed,
                       bool windowed, Summary& summary) {
  engine::RuntimeConfig config;
  config.contentDir = contentDir;
  config.libraryContentDir = SF_LIBRARY_CONTENT_DIR;
  config.dataDir = options.dataDir;
  config.seed = seed;
  config.deterministicLoadFrames = kReplayLoadFrames;
  engine::Runtime runtime(config);
  if (!runtime.ok()) {
    std::cerr << "squadfire: " << runtime.error() << "\n";
    return MissionEnd::Broken;
  }
  engine::EngineServiceOptions services;
  services.audio = options.sound ? engine::AudioBackendChoice::OpenAL : engine::AudioBackendChoice::Silent;
  engine::AddEngineServices(runtime, services);
  if (options.sound) {
    soundStart = std::chrono::steady_clock::now();
    game::CombatSounds::playObserver = &LogSound;
  }
  ApplyRunSettings(options, runtime);

  // The level buttons open up to the saved progress; a level past it needs the progress set.
  engine::KeyStore& keys = runtime.keys();
  summary = Summary{};
  summary.level = level;
  if (keys.GetInt(game::keys::kLevelInfo) < level) {
    keys.SetInt(game::keys::kLevelInfo, level);
    summary.seeded = true;
  }
  if (!runtime.StartScene(runtime.build().firstScene).empty()) return MissionEnd::Broken;

  bot::AutoplaySettings settings;
  settings.level = level;
  settings.seed = seed;
  settings.fire = !options.holdFire;
  std::unique_ptr<bot::MissionPlayer> bot;
  if (options.humanBot) {
    bot = std::make_unique<bot::HumanPlay>(runtime, settings);
  } else {
    bot = std::make_unique<bot::Autoplay>(runtime, settings);
  }
  bot::MissionPlayer& player = *bot;
  // Watched in a window: the same frames, shown and paced to the clock.
  std::unique_ptr<window::GameWindow> shown;
  if (windowed) {
    std::string problem;
    shown = window::GameWindow::Open(runtime, problem);
    if (!shown) std::cerr << "squadfire: " << problem << "; the bot plays headless\n";
  }
  // Paced to the clock when watched or heard (the sound output mixes in real time); the frames
  // stay the fixed ones of a headless run, so a seed plays the same mission either way.
  FramePacer pacer(options.frameTime);
  const bool paced = shown || options.sound;
  const game::LevelRow* row = game::FindLevelRow(level);
  const long frameLimit = static_cast<long>((row->timeLimitSeconds + kSecondsAfterTheLimit) / options.frameTime);
  const auto menuDeadline = std::chrono::steady_clock::now() + kMenuWallClockLimit;
  long missionFrames = 0;
  while (missionFrames < frameLimit && !runtime.app().quitRequested()) {
    player.Step();
    if (player.inMission()) {
      ++missionFrames;
    } else if (std::chrono::steady_clock::now() > menuDeadline) {
      break;
    }
    if (player.result() != bot::Result::None) {
      summary.won = player.result() == bot::Result::Won;
      summary.kills = player.screen().kills;
      summary.timeLeft = player.screen().secondsLeft;
      summary.coins = keys.GetInt(game::keys::kGameCurrency);
      summary.healthLeft = player.screen().health;
      summary.ended = EndedBy(player.screen());
      summary.triggerPulls = player.shotsFired();
      if (const fps::PlayerCharacter* character = runtime.FindObjectOfType<fps::PlayerCharacter>()) {
        summary.hits = fps::SummarizePlayerHits(character->hitLog);
      }
      return MissionEnd::Result;
    }
    if (shown) {
      if (!shown->ShowFrame(options.frameTime)) return MissionEnd::Closed;
    } else {
      runtime.Frame(options.frameTime);
    }
    if (paced) pacer.Wait();
    ++summary.frames;
  }
  std::cerr << "squadfire: autoplay of level " << level << " seed " << seed << " found no result panel after "
            << missionFrames << " frames of the mission; it was at " << player.whereabouts() << "\n";
  return MissionEnd::Stuck;
}

void PrintSummary(const Summary& summary) {
  // How hard the fight was, for level designers (tools/bot_table); the summary stays last.
  std::printf("mission health_left=%d trigger_pulls=%d frames=%ld ended=%s\n", summary.healthLeft,
              summary.triggerPulls, summary.frames, summary.ended.c_str());
  std::printf("autoplay level=%d result=%s kills=%d time_left=%d coins=%d%s %s\n", summary.level,
              summary.won ? "won" : "lost", summary.kills, summary.timeLeft, summary.coins,
              summary.seeded ? " seeded=1" : "", summary.hits.c_str());
  std::fflush(stdout);
}

}  // namespace

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

int RunAutoplay(const Options& options, const std::filesystem::path& contentDir, bool windowed) {
  const int levels = static_cast<int>(game::kLevelTable.size());
  if (!game::FindLevelRow(options.level)) {
    std::cerr << "squadfire: --level " << options.level << " has no mission: levels are 0 to " << levels - 1 << "\n";
    return 2;
  }
  for (int mission = 0; mission < options.missions; ++mission) {
    const int level = (options.level + mission) % levels;
    const uint64_t seed = options.seed + static_cast<uint64_t>(mission);
    Summary summary;
    const MissionEnd end = PlayMission(options, contentDir, level, seed, windowed, summary);
    // The mission's runtime is gone: its pages go back before the next one, as after a level.
    engine::ReturnFreedHeapPages();
    switch (end) {
      case MissionEnd::Broken:
        return 2;
      case MissionEnd::Stuck:
        return 1;
      case MissionEnd::Closed:
        std::cerr << "squadfire: the window was closed; the bot stopped\n";
        return 0;
      case MissionEnd::Result:
        break;
    }
    if (options.missions > 1) std::printf("memory mission=%d rss_kb=%ld\n", mission + 1, ResidentKilobytes());
    PrintSummary(summary);
  }
  return 0;
}

}  // namespace app
