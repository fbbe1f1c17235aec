#pragma once
// Holds a loop to the wall clock: each Wait returns at the next frame's start, one frame time
// after the last, so a run that is faster than real time plays at real time (a player watching,
// a sound device mixing in real time). A loop that falls behind is not made to catch up in a burst.

#include <chrono>

namespace app {

class FramePacer {
 public:
  explicit FramePacer(double frameSeconds);
  void Wait();

 private:
  std::chrono::steady_clock::duration frame_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace app
