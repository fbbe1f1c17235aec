#include "app/frame_pacer.h"

#include <thread>

namespace app {

FramePacer::FramePacer(double frameSeconds)
    : frame_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(frameSeconds > 0 ? frameSeconds : 0))),
      next_(std::chrono::steady_clock::now() + frame_) {}

void FramePacer::Wait() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) {
    std::this_thread::sleep_until(next_);
    next_ += frame_;
  } else {
    // Late: the next frame is a whole frame from now.
    next_ = now + frame_;
  }
}

}  // namespace app
