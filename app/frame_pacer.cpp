#include "app/frame_pacer.h"

#include <thread>

namespace app {
namespace {

// Further behind than this many frames, the beat starts again from now.
constexpr int kFramesBehindAtMost = 3;

}  // namespace

FramePacer::FramePacer(double frameSeconds)
    : frame_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds > 0 ? frameSeconds : 0))),
      due_(Clock::now()) {}

void FramePacer::Wait() {
  due_ += frame_;
  const Clock::time_point now = Clock::now();
  if (now > due_ + frame_ * kFramesBehindAtMost) {
    due_ = now;
    return;
  }
  std::this_thread::sleep_until(due_);
}

}  // namespace app
