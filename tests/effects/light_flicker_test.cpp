#include <gtest/gtest.h>

#include <string>

#include "effects/effects_setup.h"
#include "effects/light_flicker.h"
#include "platform/engine/render/render_components.h"
#include "tests/support/engine_fixture.h"

namespace {

using effects::LightFlicker;

// The clock's fixed step: one flicker step each.
constexpr float kStep = 0.02f;

class LightFlickerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    effects::RegisterEffectComponents();
    EngineTest::SetUp();
  }
  // A lamp starting at `intensity` with the given flicker settings.
  void StartLamp(float intensity, float minimum, float maximum, float accelerate) {
    WriteScene("Lamp", R"({"objects": [{"name": "Lamp", "components": [
      {"type": "Light", "intensity": )" + std::to_string(intensity) + R"(},
      {"type": "LightFlicker", "MinLightIntensity": )" + std::to_string(minimum) +
                           R"(, "MaxLightIntensity": )" + std::to_string(maximum) +
                           R"(, "AccelerateTime": )" + std::to_string(accelerate) + "}]}]}");
    Start("Lamp");
  }
  engine::Light& light() { return Get<engine::Light>("Lamp"); }
  LightFlicker& flicker() { return Get<LightFlicker>("Lamp"); }
};

TEST_F(LightFlickerTest, EqualBoundsSettleAtThatLevelAndStayThere) {
  StartLamp(1.0f, 0.3f, 0.3f, 0.15f);
  RunFrames(60, kStep);
  EXPECT_FLOAT_EQ(light().intensity, 0.3f);
  for (int i = 0; i < 100; ++i) {
    RunFrames(1, kStep);
    ASSERT_FLOAT_EQ(light().intensity, 0.3f) << "frame " << i;
    ASSERT_FLOAT_EQ(flicker()._targetIntensity, 0.3f);
  }
}

TEST_F(LightFlickerTest, ZeroAccelerateTimeSetsTheTargetOnTheFirstStep) {
  StartLamp(0.2f, 0.4f, 0.5f, 0.0f);
  // Half a fixed step: the frame runs the start step and no fixed step.
  RunFrames(1, kStep / 2);
  EXPECT_EQ(light().intensity, 1.0f);  // the initial target, reached at once
  const float next = flicker()._targetIntensity;
  EXPECT_GE(next, 0.4f);
  EXPECT_LE(next, 0.5f);
  EXPECT_EQ(flicker()._timePassed, 0.0f);
  RunFrames(1, kStep / 2);  // the first fixed step
  EXPECT_EQ(light().intensity, next);
}

TEST_F(LightFlickerTest, ZeroAccelerateTimeReachesTheTargetEvenWhenNoTimePassed) {
  StartLamp(0.2f, 0.4f, 0.5f, 0.0f);
  runtime().clock().SetTimeScale(0);  // the start step sees a step of no length: 0 / 0
  RunFrames(1, kStep);
  EXPECT_EQ(light().intensity, 1.0f);
}

TEST_F(LightFlickerTest, DefaultsMoveLinearlyAndReachEachLevelOnTheStepPastAccelerateTime) {
  WriteScene("Lamp", R"({"objects": [{"name": "Lamp", "components": [
    {"type": "Light", "intensity": 0.6}, {"type": "LightFlicker"}]}]})");
  Start("Lamp");
  // Frame n (of kStep) has run n + 1 flicker steps: the start step and n fixed ones.
  for (int steps = 2; steps <= 7; ++steps) {
    RunFrames(1, kStep);
    const float factor = (kStep * static_cast<float>(steps)) / 0.15f;
    ASSERT_NEAR(light().intensity, 0.6f + 0.4f * factor, 1e-5f) << steps << " steps";
    ASSERT_FLOAT_EQ(flicker()._targetIntensity, 1.0f);
  }
  RunFrames(1, kStep);  // 0.16 s: past 0.15, the factor clamps and the level is reached
  EXPECT_FLOAT_EQ(light().intensity, 1.0f);
  EXPECT_FLOAT_EQ(flicker()._lastIntensity, 1.0f);
  EXPECT_EQ(flicker()._timePassed, 0.0f);
  EXPECT_GE(flicker()._targetIntensity, 0.6f);
  EXPECT_LE(flicker()._targetIntensity, 1.0f);
}

TEST_F(LightFlickerTest, StaysWithinItsBoundsOverALongRun) {
  WriteScene("Lamp", R"({"objects": [{"name": "Lamp", "components": [
    {"type": "Light", "intensity": 1.0}, {"type": "LightFlicker"}]}]})");
  Start("Lamp");
  int levelsReached = 0;
  float lastTarget = 1.0f;
  for (int i = 0; i < 500; ++i) {  // 10 s
    RunFrames(1, kStep);
    ASSERT_GE(light().intensity, 0.6f);
    ASSERT_LE(light().intensity, 1.0f);
    if (flicker()._targetIntensity != lastTarget) ++levelsReached;
    lastTarget = flicker()._targetIntensity;
  }
  // A level every 8 fixed steps (0.16 s): about six a second.
  EXPECT_GE(levelsReached, 55);
  EXPECT_LE(levelsReached, 63);
}

// The target counts as reached strictly inside the tolerance, compared in double precision.
struct ToleranceCase {
  float start;
  bool reached;
};

class LightFlickerToleranceTest : public LightFlickerTest, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(LightFlickerToleranceTest, ReachedOnlyWithinTolerance) {
  const ToleranceCase c = GetParam();
  // So long a move that the start step leaves the light where it was, a hair from the target 1.
  StartLamp(c.start, 0.2f, 0.3f, 1.0e6f);
  RunFrames(1, kStep / 2);
  if (c.reached) {
    EXPECT_FLOAT_EQ(flicker()._lastIntensity, light().intensity);
    EXPECT_LE(flicker()._targetIntensity, 0.3f);
    EXPECT_EQ(flicker()._timePassed, 0.0f);
  } else {
    EXPECT_FLOAT_EQ(flicker()._targetIntensity, 1.0f);
    EXPECT_GT(flicker()._timePassed, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LightFlickerToleranceTest,
                         ::testing::Values(ToleranceCase{1.0f, true}, ToleranceCase{0.99995f, true},
                                           ToleranceCase{0.9998f, false}, ToleranceCase{0.5f, false}));

TEST_F(LightFlickerTest, WithoutALightItSaysSoAndDoesNothing) {
  WriteScene("Bare", R"({"objects": [{"name": "Lamp", "components": [{"type": "LightFlicker"}]}]})");
  Start("Bare");
  RunFrames(10, kStep);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "LightFlicker on 'Lamp' has no Light"), 1u);
}

}  // namespace
