/*
 * Frames of 1/60 s are run in fixed numbers to check how the time scale affects fixed steps, frame
 * time and smoothed frame time. A component counts its fixed steps and keeps the delta it saw in
 * the last one.
 */
#include <gtest/gtest.h>

#include "tests/support/runtime_fixture.h"

namespace {

class FixedCounter : public engine::Component {
 public:
  int fixedSteps = 0;
  float fixedDelta = 0;

 protected:
  void OnFixedUpdate() override {
    ++fixedSteps;
    // Inside a fixed step deltaTime() gives the fixed step, 0.02, not the frame's 1/60.
    fixedDelta = runtime().clock().deltaTime();
  }
};

class ClockTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    WriteScene("C", R"({"objects": [{"name": "Host"}]})");
    Start("C");
    counter = runtime().Find("Host")->AddComponent<FixedCounter>();
  }
  FixedCounter* counter = nullptr;
};

TEST_F(ClockTest, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  RunFrames(60);  // one second at the default fixed step of 0.02 s
  EXPECT_NEAR(counter->fixedSteps, 50, 1);
  EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f);

  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  // The baseline is read after one frame at scale zero, so a step falling in that frame is not
  // counted.
  const int frozen = counter->fixedSteps;
  RunFrames(120);
  EXPECT_EQ(counter->fixedSteps, frozen);

  runtime().clock().SetTimeScale(0.5f);
  // 121 frames at half speed give about 1.008 s of scaled time, or 50 steps.
  RunFrames(121);
  EXPECT_NEAR(counter->fixedSteps - frozen, 50, 1);
}

TEST_F(ClockTest, FrameTimeIsScaledAndTheSmoothedOneFollowsIt) {
  RunFrames(10);
  EXPECT_NEAR(runtime().clock().smoothDeltaTime(), 1.0f / 60, 1e-6f);
  runtime().clock().SetTimeScale(2);
  RunFrames(1);
  EXPECT_FLOAT_EQ(runtime().clock().deltaTime(), 2.0f / 60);
  EXPECT_FLOAT_EQ(runtime().clock().unscaledDeltaTime(), 1.0f / 60);
  // The smoothed time moves towards the new frame time, not at once.
  EXPECT_GT(runtime().clock().smoothDeltaTime(), 1.0f / 60);
  EXPECT_LT(runtime().clock().smoothDeltaTime(), 2.0f / 60);
  RunFrames(100);
  EXPECT_NEAR(runtime().clock().smoothDeltaTime(), 2.0f / 60, 1e-5f);
}

}  // namespace
