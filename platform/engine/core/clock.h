#pragma once
// Game time as the game reads it. The runtime advances it once per frame; nothing reads a wall
// clock for game logic.

#include <cstdint>

namespace engine {

class Clock {
 public:
  // Scaled duration of the current frame in seconds (the fixed step while fixed hooks run).
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Exponential average of recent scaled frame times.
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  // Scaled seconds since the runtime started (game time).
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  // Game time since the active scene was switched in.
  double timeSinceLevelLoad() const { return time_ - levelLoadTime_; }
  float timeScale() const { return timeScale_; }
  // Takes effect when the next frame begins: the current frame keeps the time it started with.
  void SetTimeScale(float scale) { pendingTimeScale_ = scale < 0 ? 0 : scale; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds > 0 ? seconds : fixedDeltaTime_; }
  // Frames begun so far: 1 during the first frame, and between frames the count of those run.
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // Runtime side.
  void BeginFrame(float unscaledSeconds);
  void MarkLevelLoaded() { levelLoadTime_ = time_; }
  void SetInFixedStep(bool inside) { inFixedStep_ = inside; }

  // Timed waits compare against this so that summed frame times (1/60 sixty times is not
  // exactly 1) do not push a wake-up a whole frame late.
  static constexpr double kWaitTolerance = 1e-6;

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float smoothDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double levelLoadTime_ = 0;
  float timeScale_ = 1;
  float pendingTimeScale_ = 1;
  float fixedDeltaTime_ = 0.02f;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
  bool firstFrame_ = true;
};

}  // namespace engine
