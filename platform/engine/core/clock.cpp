/*
 * Turns a raw frame duration into scaled, unscaled and smoothed times, using the scale requested
 * before the frame began.
 */
#include "platform/engine/core/clock.h"

namespace engine {

void Clock::BeginFrame(float unscaledSeconds) {
  if (unscaledSeconds < 0) unscaledSeconds = 0;
  ++frameCount_;
  timeScale_ = pendingTimeScale_;
  unscaledDeltaTime_ = unscaledSeconds;
  deltaTime_ = unscaledSeconds * timeScale_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledSeconds;
  constexpr float kSmoothing = 0.2f;
  if (firstFrame_) {
    smoothDeltaTime_ = deltaTime_;
    firstFrame_ = false;
  } else {
    // From 0.1, a 0.2 frame moves the average to 0.12.
    smoothDeltaTime_ += (deltaTime_ - smoothDeltaTime_) * kSmoothing;
  }
}

}  // namespace engine
