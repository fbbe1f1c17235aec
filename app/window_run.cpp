#include "app/window_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/window/game_window.h"

namespace app {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

WindowRunResult RunInWindow(engine::Runtime& runtime, const Options& options, int& framesRun, std::string& error) {
  std::unique_ptr<window::GameWindow> game = window::GameWindow::Open(runtime, error);
  if (!game) return WindowRunResult::NoWindow;
  // A screenshot run steps fixed frames, so the same command gives the same picture.
  const bool fixedFrames = options.screenshot.has_value();
  game->KeepFrames(fixedFrames);
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  framesRun = 0;
  while (!options.framesGiven || framesRun < options.frames) {
    const Clock::time_point now = Clock::now();
    // A stall (a drag of the window, a debugger) counts as at most a tenth of a second.
    float seconds = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
    last = now;
    if (fixedFrames || seconds <= 0) seconds = options.frameTime;
    const bool going = game->Frame(seconds);
    ++framesRun;
    if (!going) break;
  }
  if (options.screenshot) {
    if (!engine::WritePng(*options.screenshot, game->lastFrame(), error)) return WindowRunResult::Failed;
  }
  return WindowRunResult::Done;
}

}  // namespace app
