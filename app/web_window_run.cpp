// The window run in the browser: the page's canvas is the window, and the browser calls each
// frame (requestAnimationFrame), so the run hands the one-frame call to emscripten's main loop
// instead of looping itself. main() never returns into its own code: its locals (the runtime)
// stay alive for as long as the page plays.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/window_run.h"
#include "platform/window/game_window.h"

namespace app {

bool DisplayAvailable() { return true; }

namespace {

struct BrowserLoop {
  std::unique_ptr<window::GameWindow> game;
  const Options* options = nullptr;
  int* framesRun = nullptr;
  std::chrono::steady_clock::time_point last;
};

void OneFrame(void* arg) {
  auto& loop = *static_cast<BrowserLoop*>(arg);
  const auto now = std::chrono::steady_clock::now();
  // A hidden tab gets no frames; coming back counts as at most a tenth of a second.
  float seconds = std::min(std::chrono::duration<float>(now - loop.last).count(), 0.1f);
  loop.last = now;
  if (seconds <= 0) seconds = loop.options->frameTime;
  const bool going = loop.game->Frame(seconds);
  ++*loop.framesRun;
  if (!going || (loop.options->framesGiven && *loop.framesRun >= loop.options->frames)) {
    emscripten_cancel_main_loop();
    std::printf("scene=ended frames=%d\n", *loop.framesRun);
  }
}

}  // namespace

WindowRunResult RunInWindow(engine::Runtime& runtime, const Options& options, int& framesRun, std::string& error) {
  // Kept for the page's lifetime: the main loop below outlives this call's frame.
  static BrowserLoop loop;
  loop.game = window::GameWindow::Open(runtime, error);
  if (!loop.game) return WindowRunResult::NoWindow;
  loop.game->KeepFrames(false);
  loop.options = &options;
  loop.framesRun = &framesRun;
  loop.last = std::chrono::steady_clock::now();
  framesRun = 0;
  // 0: at the display's rate; true: does not return (main's stack is kept as it is).
  emscripten_set_main_loop_arg(OneFrame, &loop, 0, true);
  return WindowRunResult::Done;
}

}  // namespace app
