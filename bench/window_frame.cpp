// What a window frame of the heaviest level costs at 1280 x 720: the game's whole window frame
// (events, the game frame, gathering the view, drawing it and the widgets, the swap) against a
// bare GL loop that draws the same meshes with the same shaders and swaps, in one loop with the
// order swapped every round so drift hits both alike; beside them, the headless game frame of
// the same level. The frame rate is given as a share of the 60 fps budget. On software GL (Xvfb
// and llvmpipe) the figures tell our overhead over bare drawing, not a phone's frame rate.
//
// Second: the graphics settings' costs on the same level, each a ratio to the "plain" preset
// (every addition off) timed in the same loop, the configurations' order turned every round:
// the sky alone, the shadows alone, the surfaces' patterns alone, "default" (all three), "low",
// and render scale one half against the same preset at full scale; once with the player
// standing, once walking and turning (so the shadow map's square moves as in play). Soldiers move as they do in play in both. The
// llvmpipe thread count is reported beside them (LP_NUM_THREADS, 0 when unset, and the cores).
// A third pair times a fight on that level, the player and the soldiers firing, with the HUD's
// fight read-outs, the minimap's marks and the shots' effects shown against the same frames with
// them off.
//
// Fourth: the main menu's widgets drawn by the game's own GL code against ImGui's GL3 backend
// drawing the very same draw lists (built once per round, shared), each followed by glFinish so
// the drawing itself is in the figure; the backend reads GL state back every frame, ours never.
//
// Needs a display; without one it runs itself again under xvfb-run.

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "game/game_setup.h"
#include "game/saved_keys.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/render/figure_draw.h"
#include "platform/engine/render/gl_resources.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"
#include "platform/soldiers/soldier_ai.h"
#include "platform/engine/base/worker_pool.h"
#include "platform/touch/touch_input.h"
#include "platform/window/game_window.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHeaviestLevel = 14;  // the most soldiers and cover of the fifteen layouts

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The heaviest level in a window, vsync off (the work is measured, not the display's refresh),
// on a data folder of its own.
struct HeaviestLevelWindow {
  testsupport::TempFolder data{"sf-window-bench"};
  engine::Runtime runtime{Config(data)};
  std::unique_ptr<window::GameWindow> window;

  static engine::RuntimeConfig Config(const testsupport::TempFolder& folder) {
    game::RegisterGameComponents();
    engine::RuntimeConfig config = benchsupport::QuietRuntimeConfig(SF_SOURCE_CONTENT_DIR);
    config.dataDir = folder.path();
    return config;
  }

  // Starts the level, with the gun of `gunSlot` in hand when one is given; false, with the
  // benchmark skipped, when the scene or the window could not be had.
  bool Open(benchmark::State& state, int gunSlot = -1) {
    engine::AddEngineServices(runtime, {engine::AudioBackendChoice::Silent});
    engine::UserSettings settings;
    settings.vsync = false;
    engine::Settings(runtime).Change(settings);
    runtime.keys().SetInt(game::keys::kLevel, kHeaviestLevel);
    if (gunSlot >= 0) runtime.keys().SetInt(game::keys::kCurrentGunIndex, gunSlot);
    if (!runtime.StartScene("ShootingAlly").empty()) {
      state.SkipWithError("the gameplay scene did not load");
      return false;
    }
    std::string error;
    window = window::GameWindow::Open(runtime, error);
    if (!window) {
      state.SkipWithError(error.c_str());
      return false;
    }
    return true;
  }
};

void BM_WindowFrameAgainstBareGl(benchmark::State& state) {
  HeaviestLevelWindow level;
  if (!level.Open(state)) return;
  engine::Runtime& runtime = level.runtime;
  const std::unique_ptr<window::GameWindow>& window = level.window;
  for (int i = 0; i < 30; ++i) window->Frame(kFrame);  // the level is laid out, the view settled

  // The bare loop's scene: the same meshes, gathered once, drawn with the same program.
  engine::GlWindow& gl = window->glWindow();
  const engine::SceneView view = engine::GatherSceneView(runtime, 1280.0f / 720.0f);
  std::string error;
  auto program = engine::LitProgram::Build(gl.dialect(), error);
  if (!program) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::MeshCache meshes;
  auto figures = engine::FigureDrawer::Create(gl.dialect(), error);
  if (!figures) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto bareFrame = [&] {
    glViewport(0, 0, gl.width(), gl.height());
    glClearColor(0.3f, 0.4f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    program->Use();
    program->SetFrame(view);
    for (const engine::DrawItem& item : view.items) {
      program->SetItem(item);
      meshes.For(item).Draw();
    }
    figures->Draw(view, false, glm::mat4(1.0f));  // the soldiers, one skinned draw each
    gl.Swap();
  };

  double gameSeconds = 0, bareSeconds = 0, headlessSeconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const bool bareFirst = rounds % 2 == 1;
    for (int step = 0; step < 3; ++step) {
      const int which = bareFirst ? (2 - step) : step;  // 0 window, 1 bare, 2 headless
      const Clock::time_point t0 = Clock::now();
      if (which == 0) window->Frame(kFrame);
      if (which == 1) bareFrame();
      if (which == 2) runtime.Frame(kFrame);
      const double s = Seconds(t0, Clock::now());
      (which == 0 ? gameSeconds : which == 1 ? bareSeconds : headlessSeconds) += s;
    }
    ++rounds;
  }
  const double n = static_cast<double>(rounds);
  state.counters["window_ms"] = gameSeconds / n * 1e3;
  state.counters["bare_gl_ms"] = bareSeconds / n * 1e3;
  state.counters["headless_ms"] = headlessSeconds / n * 1e3;
  state.counters["window_over_bare"] = gameSeconds / bareSeconds;
  state.counters["window_fps_over_60"] = (n / gameSeconds) / 60.0;
  state.counters["bare_fps_over_60"] = (n / bareSeconds) / 60.0;
  state.counters["draws"] = static_cast<double>(view.items.size() + view.figures.size());
}
BENCHMARK(BM_WindowFrameAgainstBareGl)->Unit(benchmark::kMillisecond)->Iterations(200);

struct GraphicsCase {
  const char* name;
  bool sky;
  bool shadows;
  bool materials;
  float renderScale;
};

// Index 0 is the baseline every other row is divided by; the half-scale rows are divided by
// their preset at full scale too (indices 6 and 7 against 0 and 4).
const GraphicsCase kGraphicsCases[] = {
    {"plain", false, false, false, 1.0f},       {"sky", true, false, false, 1.0f},
    {"shadows", false, true, false, 1.0f},      {"materials", false, false, true, 1.0f},
    {"default", true, true, true, 1.0f},        {"low", true, false, true, 0.75f},
    {"plain_half", false, false, false, 0.5f},  {"default_half", true, true, true, 0.5f},
};
constexpr size_t kCaseCount = sizeof kGraphicsCases / sizeof kGraphicsCases[0];

void BM_GraphicsAgainstPlain(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  HeaviestLevelWindow level;
  if (!level.Open(state)) return;
  engine::Runtime& runtime = level.runtime;
  const std::unique_ptr<window::GameWindow>& window = level.window;
  engine::UserSettings settings = engine::Settings(runtime).settings();
  touch::TouchInput& input = touch::Input(runtime);
  for (int i = 0; i < 30; ++i) window->Frame(kFrame);
  if (moving) input.FeedAxis(touch::Axis::MoveY, 1);  // a stick holds its value

  constexpr int kTimedFrames = 6;
  double seconds[kCaseCount] = {};
  int redraws[kCaseCount] = {};
  int64_t rounds = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < kCaseCount; ++k) {
      const size_t which = (k + static_cast<size_t>(rounds)) % kCaseCount;
      const GraphicsCase& c = kGraphicsCases[which];
      settings.sky = c.sky, settings.shadows = c.shadows, settings.materials = c.materials;
      settings.renderScale = c.renderScale;
      settings.graphicsPreset = "custom";
      engine::Settings(runtime).Change(settings);
      // The switch's own frame (a shadow map drawn anew, a target made) is not timed.
      if (moving) input.FeedAxis(touch::Axis::MouseX, 2);
      window->Frame(kFrame);
      const int before = window->renderer().shadowMapRedraws();
      const Clock::time_point t0 = Clock::now();
      for (int f = 0; f < kTimedFrames; ++f) {
        if (moving) input.FeedAxis(touch::Axis::MouseX, 2);  // turning: the map's square swings round
        window->Frame(kFrame);
      }
      seconds[which] += Seconds(t0, Clock::now());
      redraws[which] += window->renderer().shadowMapRedraws() - before;
    }
    ++rounds;
  }
  const double frames = static_cast<double>(rounds) * kTimedFrames;
  for (size_t i = 0; i < kCaseCount; ++i) {
    const std::string name = kGraphicsCases[i].name;
    state.counters[name + "_ms"] = seconds[i] / frames * 1e3;
    if (i > 0) state.counters[name + "_over_plain"] = seconds[i] / seconds[0];
  }
  state.counters["default_half_over_default"] = seconds[7] / seconds[4];
  state.counters["shadow_redraws_per_frame"] = redraws[4] / frames;
  // llvmpipe draws on LP_NUM_THREADS threads when it is set, else one per core it may use.
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.counters["lp_num_threads"] = threads ? std::atof(threads) : 0;
  state.counters["usable_cores"] = static_cast<double>(engine::UsableCores());
}
BENCHMARK(BM_GraphicsAgainstPlain)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(16);

// The HUD's fight read-outs, the minimap's marks and the shots' effects: what the frames with
// them off leave out.
const char* const kFightShows[] = {
    "Canvas/Crosshair/AmmoText",     "Canvas/Crosshair/ReloadPrompt", "Canvas/Crosshair/HealthText",
    "Canvas/Crosshair/KillConfirm",  "Canvas/Crosshair/HitFlash",     "Canvas/Crosshair/HitDirection",
    "Canvas/Crosshair/HitFeedback",  "Canvas/Minimap/Marks",          "ShotEffects"};

// A fight on the heaviest level: the player holds the trigger of the rifle and cannot die, every
// soldier knows where the player is and comes to fire. Frames with the HUD's fight read-outs, the
// minimap's marks and the shots' effects shown and frames with them all off, in one loop, the
// order swapped every round.
void BM_FightWithAndWithoutShownEffects(benchmark::State& state) {
  HeaviestLevelWindow level;
  if (!level.Open(state, 2)) return;
  engine::Runtime& runtime = level.runtime;
  const std::unique_ptr<window::GameWindow>& window = level.window;
  for (int i = 0; i < 30; ++i) window->Frame(kFrame);
  engine::SceneObject* player = runtime.Find("Player");
  if (auto* character = player ? player->GetComponent<fps::PlayerCharacter>() : nullptr) character->hitPoints = 1e9f;
  for (soldiers::SoldierAI* soldier : runtime.FindObjectsOfType<soldiers::SoldierAI>()) {
    soldier->alerted = true;
    soldier->sightRange = 200;
    soldier->forgetSeconds = 1e6f;
    if (player) soldier->lastKnownPlayerPosition = player->transform().position();
    soldier->lastAwareTime = static_cast<float>(runtime.clock().time());
  }
  touch::Input(runtime).SetButton(touch::Button::Fire, true);
  std::vector<engine::SceneObject*> shows;
  for (const char* path : kFightShows) {
    if (engine::SceneObject* object = runtime.Find(path)) shows.push_back(object);
  }
  auto show = [&](bool on) {
    for (engine::SceneObject* object : shows) object->SetActive(on);
  };
  for (int i = 0; i < 120; ++i) window->Frame(kFrame);  // the soldiers close in

  double onSeconds = 0, offSeconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const bool offFirst = rounds % 2 == 1;
    for (int step = 0; step < 2; ++step) {
      const bool on = offFirst ? step == 1 : step == 0;
      show(on);
      const Clock::time_point t0 = Clock::now();
      window->Frame(kFrame);
      (on ? onSeconds : offSeconds) += Seconds(t0, Clock::now());
    }
    ++rounds;
  }
  show(true);
  int soldierShots = 0;
  for (soldiers::SoldierAI* soldier : runtime.FindObjectsOfType<soldiers::SoldierAI>()) soldierShots += soldier->shotsFired;
  const double n = static_cast<double>(rounds);
  state.counters["shown_ms"] = onSeconds / n * 1e3;
  state.counters["off_ms"] = offSeconds / n * 1e3;
  state.counters["shown_over_off"] = onSeconds / offSeconds;
  state.counters["soldier_shots"] = soldierShots;
  state.counters["player_shots"] = [&] {
    int shots = 0;
    for (auto* weapon : runtime.FindObjectsOfType<fps::WeaponBehavior>()) shots += weapon->shotsFired;
    return shots;
  }();
}
BENCHMARK(BM_FightWithAndWithoutShownEffects)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_MenuUiOursAgainstImGuiBackend(benchmark::State& state) {
  testsupport::TempFolder folder{"sf-window-bench"};
  engine::Runtime runtime{HeaviestLevelWindow::Config(folder)};
  engine::AddEngineServices(runtime, {engine::AudioBackendChoice::Silent});
  engine::UserSettings settings;
  settings.vsync = false;
  engine::Settings(runtime).Change(settings);
  if (!runtime.StartScene("MainMenu").empty()) {
    state.SkipWithError("the main menu did not load");
    return;
  }
  std::string error;
  std::unique_ptr<window::GameWindow> window = window::GameWindow::Open(runtime, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 10; ++i) window->Frame(kFrame);
  const bool es = window->glWindow().dialect() == engine::GlslDialect::Es300;
  if (!ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core")) {
    state.SkipWithError("ImGui's GL3 backend did not start");
    return;
  }
  ImGui_ImplOpenGL3_NewFrame();
  engine::UiPainter& painter = window->painter();
  const engine::Vec2 screen{static_cast<float>(window->glWindow().width()), static_cast<float>(window->glWindow().height())};

  double oursSeconds = 0, backendSeconds = 0, buildSeconds = 0;
  int64_t rounds = 0;
  int vertices = 0;
  for (auto _ : state) {
    const Clock::time_point b0 = Clock::now();
    const ImDrawData& data = painter.BuildFrame(runtime, screen, kFrame);
    buildSeconds += Seconds(b0, Clock::now());
    vertices = data.TotalVtxCount;
    const bool backendFirst = rounds % 2 == 1;
    for (int step = 0; step < 2; ++step) {
      const bool ours = backendFirst ? step == 1 : step == 0;
      glClearColor(0.2f, 0.35f, 0.5f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glFinish();
      const Clock::time_point t0 = Clock::now();
      if (ours) {
        painter.Render(data);
      } else {
        ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(&data));
      }
      glFinish();
      (ours ? oursSeconds : backendSeconds) += Seconds(t0, Clock::now());
    }
    window->glWindow().Swap();
    ++rounds;
  }
  ImGui_ImplOpenGL3_Shutdown();
  const double n = static_cast<double>(rounds);
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["imgui_backend_ms"] = backendSeconds / n * 1e3;
  state.counters["ours_over_backend"] = oursSeconds / backendSeconds;
  state.counters["lists_built_ms"] = buildSeconds / n * 1e3;
  state.counters["vertices"] = vertices;
}
BENCHMARK(BM_MenuUiOursAgainstImGuiBackend)->Unit(benchmark::kMillisecond)->Iterations(400);

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay() && !std::getenv("SF_BENCH_NO_XVFB")) {
    // Once only: the child has a display, or is told not to try again.
    setenv("SF_BENCH_NO_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x720x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "bench_window_frame: no display and no xvfb-run; nothing measured\n");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
