/*
 * Places a lamp and a player a chosen distance apart, runs frames and checks whether the light
 * ends up on or off. The fixture writes each scene as JSON and starts it; a test may then change
 * the light or move the player before running the next frame, whose result it reads back from the
 * live components.
 */
#include <gtest/gtest.h>

#include <string>

#include "effects/effects_setup.h"
#include "effects/light_optimize.h"
#include "platform/engine/render/render_components.h"
#include "tests/support/engine_fixture.h"

namespace {

using effects::LightOptimize;

class LightOptimizeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    effects::RegisterEffectComponents();
    EngineTest::SetUp();
  }
  // A light at x = 2 and a player at x = 2 + playerOffset.
  void StartScene(float available, float playerOffset) {
    // The lamp stands off the origin so that measuring from the origin would show: at offset 4.99
    // the player is at x = 6.99, beyond 5 from the origin yet within 5 of the lamp.
    WriteScene("Street", R"({"objects": [
      {"name": "Lamp", "position": [2, 0, 0], "components": [
        {"type": "Light"}, {"type": "LightOptimize", "availableDistance": )" + std::to_string(available) + R"(}]},
      {"name": "Player", "tag": "Player", "position": [)" + std::to_string(2 + playerOffset) + R"(, 0, 0]}]})");
    Start("Street");
  }
  engine::Light& light() { return Get<engine::Light>("Lamp"); }
};

struct DistanceCase {
  float available;
  float offset;
  bool enabledBefore;
  bool enabledAfter;
};

// Offsets must not be negative, since each also serves as the expected distance.
class LightOptimizeDistanceTest : public LightOptimizeTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(LightOptimizeDistanceTest, OnNearerOffFartherUnchangedAtExactlyTheDistance) {
  const DistanceCase c = GetParam();
  StartScene(c.available, c.offset);
  // Set after the scene starts and before the only frame, so an unchanged result can be told from
  // a switched one.
  light().SetEnabled(c.enabledBefore);
  RunFrames(1);
  EXPECT_EQ(light().enabled(), c.enabledAfter);
  EXPECT_FLOAT_EQ(Get<LightOptimize>("Lamp").Distance, c.offset);
}

// Whole numbers survive the decimal text and float arithmetic exactly, so 7 - 2 really hits the
// equal case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightOptimizeDistanceTest,
    ::testing::Values(DistanceCase{5, 3, false, true}, DistanceCase{5, 4.99f, false, true},
                      DistanceCase{5, 7, true, false}, DistanceCase{5, 5.01f, true, false},
                      // exactly the distance: the light keeps its state, either way
                      DistanceCase{5, 5, true, true}, DistanceCase{5, 5, false, false},
                      // left at 0: off everywhere, and unchanged at the light's own position
                      DistanceCase{0, 0.5f, true, false}, DistanceCase{0, 0, true, true},
                      DistanceCase{0, 0, false, false}));

TEST_F(LightOptimizeTest, FollowsThePlayerFrameByFrame) {
  StartScene(5, 10);
  RunFrames(1);
  EXPECT_FALSE(light().enabled());
  Object("Player").transform().SetPosition({4, 0, 0});
  RunFrames(1);
  EXPECT_TRUE(light().enabled());
  // Level with the lamp in x and 8 away in z, so this fails if only x is measured.
  Object("Player").transform().SetPosition({2, 0, 8});
  RunFrames(1);
  EXPECT_FALSE(light().enabled());
}

TEST_F(LightOptimizeTest, WithoutAPlayerItSaysSoAndLeavesTheLightAlone) {
  WriteScene("Empty", R"({"objects": [{"name": "Lamp", "components": [
    {"type": "Light"}, {"type": "LightOptimize", "availableDistance": 5}]}]})");
  Start("Empty");
  RunFrames(5);
  EXPECT_TRUE(light().enabled());
  // One warning after five frames: it must not repeat each frame.
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "found no object tagged \"Player\""), 1u);
}

}  // namespace
