// The window run in the browser: the page's canvas is the window, and the browser calls each
// frame (requestAnimationFrame), so the run hands the one-frame call to emscripten's main loop
// instead of looping itself. main() never returns into its own code: its locals (the runtime)
// stay alive for as long as the page plays.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/window_run.h"
#include "game/saved_keys.h"
#include "platform/engine/ui/widgets.h"
#include "platform/touch/touch_controls.h"
#include "platform/window/game_window.h"

namespace app {

bool DisplayAvailable() { return true; }

namespace {

// Times the runtime's own frame (scripts, physics, navigation, sound), from the services'
// frame start to their frame end; added last, so its end comes after every other service's.
class RuntimeFrameTimer : public engine::EngineService {
 public:
  const char* name() const override { return "RuntimeFrameTimer"; }
  void BeforeFrame(engine::Runtime&) override { start_ = std::chrono::steady_clock::now(); }
  void AfterFrame(engine::Runtime&) override {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    smoothedMs += (ms - smoothedMs) * 0.05;
  }
  double smoothedMs = 0;

 private:
  std::chrono::steady_clock::time_point start_;
};

struct BrowserLoop {
  engine::Runtime* runtime = nullptr;
  std::unique_ptr<window::GameWindow> game;
  const Options* options = nullptr;
  int* framesRun = nullptr;
  std::chrono::steady_clock::time_point last;
  // Smoothed, for the page's bench: the whole one-frame call (the runtime's frame, the drawing
  // and whatever the GL calls wait for), and the runtime's frame alone.
  double gameMs = 0;
  RuntimeFrameTimer* runtimeTimer = nullptr;
};

BrowserLoop& Loop() {
  static BrowserLoop loop;  // kept for the page's lifetime: the main loop outlives main's call
  return loop;
}

engine::Vec2 CanvasSize() {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::string RectJson(const engine::Vec2& min, const engine::Vec2& max) {
  char text[160];
  std::snprintf(text, sizeof text, "{\"x0\":%.1f,\"y0\":%.1f,\"x1\":%.1f,\"y1\":%.1f}", min.x, min.y, max.x, max.y);
  return text;
}

// The canvas's pixels: its size on the page times the device's pixel ratio, up to the player's
// cap (a phone's ratio of 2.6 would cost seven times the pixels of 1); the page's CSS stretches
// it over the element.
void SizeCanvas(const window::GameWindow& game) {
  double cssWide = 0, cssHigh = 0;
  if (emscripten_get_element_css_size("#canvas", &cssWide, &cssHigh) != EMSCRIPTEN_RESULT_SUCCESS) return;
  const window::PixelSize points{static_cast<int>(cssWide + 0.5), static_cast<int>(cssHigh + 0.5)};
  if (points.width <= 0 || points.height <= 0) return;
  const window::PixelSize want =
      game.CappedDrawableSize(points, static_cast<float>(emscripten_get_device_pixel_ratio()));
  int wide = 0, high = 0;
  emscripten_get_canvas_element_size("#canvas", &wide, &high);
  if (wide != want.width || high != want.height) emscripten_set_canvas_element_size("#canvas", want.width, want.height);
}

// The browser takes the pointer lock back on Esc without a key event reaching the game: that
// pauses a mission as Esc does natively.
EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void*) {
  BrowserLoop& loop = Loop();
  if (!event->isActive && loop.game) loop.game->PointerLockLost();
  return EM_FALSE;
}

// The page resized, turned or zoomed (a zoom changes the pixel ratio and fires it too).
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  if (Loop().game) SizeCanvas(*Loop().game);
  return EM_FALSE;
}

void OneFrame(void* arg) {
  auto& loop = *static_cast<BrowserLoop*>(arg);
  const auto now = std::chrono::steady_clock::now();
  // A hidden tab gets no frames; coming back counts as at most a tenth of a second.
  float seconds = std::min(std::chrono::duration<float>(now - loop.last).count(), 0.1f);
  loop.last = now;
  if (seconds <= 0) seconds = loop.options->frameTime;
  const bool going = loop.game->Frame(seconds);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count();
  loop.gameMs += (ms - loop.gameMs) * 0.05;
  ++*loop.framesRun;
  if (!going || (loop.options->framesGiven && *loop.framesRun >= loop.options->frames)) {
    emscripten_cancel_main_loop();
    std::printf("scene=%s frames=%d\n", loop.runtime->activeSceneName().c_str(), *loop.framesRun);
    // A tab cannot close itself: the page says the game has ended (its EXIT button, say).
    EM_ASM({
      if (Module["onGameEnded"]) Module["onGameEnded"]();
    });
  }
}

}  // namespace

WindowRunResult RunInWindow(engine::Runtime& runtime, const Options& options, int& framesRun, std::string& error) {
  BrowserLoop& loop = Loop();
  loop.runtime = &runtime;
  loop.runtimeTimer = runtime.AddService(std::make_unique<RuntimeFrameTimer>());
  loop.game = window::GameWindow::Open(runtime, error);
  if (!loop.game) return WindowRunResult::NoWindow;
  loop.game->KeepFrames(false);
  loop.options = &options;
  loop.framesRun = &framesRun;
  loop.last = std::chrono::steady_clock::now();
  framesRun = 0;
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, OnPointerLockChange);
  SizeCanvas(*loop.game);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, OnResize);
  // 0: at the display's rate; true: does not return (main's stack is kept as it is).
  emscripten_set_main_loop_arg(OneFrame, &loop, 0, true);
  return WindowRunResult::Done;
}

}  // namespace app

// What the page (its smoke test and bench) asks the running game, in drawable pixels: plain
// JSON, read on the page's thread between frames.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sf_probe_state() {
  static std::string json;
  app::BrowserLoop& loop = app::Loop();
  if (!loop.runtime) return "{}";
  char text[256];
  std::snprintf(text, sizeof text,
                "{\"coins\":%d,\"frames\":%d,\"gameMs\":%.3f,\"runtimeMs\":%.3f,\"savingElsewhere\":%s,",
                loop.runtime->keys().GetInt(game::keys::kGameCurrency), loop.framesRun ? *loop.framesRun : 0, loop.gameMs,
                loop.runtimeTimer ? loop.runtimeTimer->smoothedMs : 0.0, loop.runtime->savingElsewhere() ? "true" : "false");
  json = std::string(text) + "\"scene\":\"" + loop.runtime->activeSceneName() + "\"";
  // In a mission, where the player stands (the smoke test's check that a move moved him).
  if (const engine::SceneObject* player = loop.runtime->Find("Player"); player && player->activeInHierarchy()) {
    const engine::Vec3 at = player->transform().position();
    std::snprintf(text, sizeof text, ",\"player\":[%.3f,%.3f,%.3f]", at.x, at.y, at.z);
    json += text;
  }
  json += "}";
  return json.c_str();
}

// The rectangle of a widget on screen ("Canvas/PlayButton"), or "" when it is not showing.
EMSCRIPTEN_KEEPALIVE const char* sf_probe_widget(const char* path) {
  static std::string json;
  app::BrowserLoop& loop = app::Loop();
  json.clear();
  if (!loop.runtime) return "";
  const engine::SceneObject* object = loop.runtime->Find(path);
  if (!object || !object->activeInHierarchy()) return "";
  const engine::UiRect* rect = object->GetComponent<engine::UiRect>();
  if (!rect) return "";
  const engine::UiRect::Rect r = rect->ScreenRect(app::CanvasSize());
  json = app::RectJson(r.min, r.max);
  return json.c_str();
}

// Where the touch stick sits (its centre, radius in x1).
EMSCRIPTEN_KEEPALIVE const char* sf_probe_stick() {
  static std::string json;
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(app::CanvasSize());
  json = app::RectJson(layout.stickCentre, {layout.stickCentre.x + layout.stickRadius, layout.stickCentre.y});
  return json.c_str();
}
}
