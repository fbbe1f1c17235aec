#pragma once
// Paces a loop of fixed game frames to the clock: Wait() returns when the next frame is due, one
// frame time after the last was due, so the game runs at real speed while every frame stays
// the fixed frame time a headless replay uses. A loop that fell behind (a slow frame, a
// stall) starts a new beat from now instead of rushing frames to catch up.

#include <chrono>

namespace app {

class FramePacer {
 public:
  explicit FramePacer(double frameSeconds);
  void Wait();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration frame_;
  Clock::time_point due_;
};

}  // namespace app
