/*
 * Runs scenes written as JSON into the test's content and watches which objects are active as
 * scene time passes. A frame step of 0.1 s lets the tests count up to the 18 s hand-over, across a
 * scene change and at half speed. The last test checks what a scene does to its canvas and the
 * time scale on starting.
 */
#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace {

// The small scene components on a scene of the test's own; "Other" has objects of the same
// names, so a call that outlived its scene would show there.
class SceneSwitchesTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteScene("CutScene", R"({"objects": [
      {"name": "Director", "components": [{"type": "CutSceneController", "ShootingControls": "ShootingControls", "Cam": "Cam"}]},
      {"name": "ShootingControls", "active": false},
      {"name": "Cam"}]})");
    WriteScene("Other", R"({"objects": [{"name": "ShootingControls", "active": false}, {"name": "Cam"}]})");
    WriteScene("Hud", R"({"objects": [
      {"name": "Controller", "components": [{"type": "ControllerScript", "GameplayCanvas": "GameplayCanvas"}, {"type": "myscript"}]},
      {"name": "GameplayCanvas", "active": false}]})");
  }
  bool shown(const char* name) { return runtime().Find(name) != nullptr; }
};

TEST_F(SceneSwitchesTest, TheCutSceneHandsOverToTheShootingControlsAfterEighteenSeconds) {
  Start("CutScene");
  RunFrames(179, 0.1f);  // 17.9 s
  EXPECT_FALSE(shown("ShootingControls"));
  EXPECT_TRUE(shown("Cam"));
  // Now 18.1 s, one frame past the due time, so rounding in the summed steps cannot decide the
  // result.
  RunFrames(2, 0.1f);
  EXPECT_TRUE(shown("ShootingControls"));
  EXPECT_FALSE(shown("Cam"));
}

TEST_F(SceneSwitchesTest, ASceneChangeWithinTheEighteenSecondsCancelsTheHandOver) {
  Start("CutScene");
  RunFrames(100, 0.1f);
  Start("Other");
  // 10 s plus 15 s is 25 s, well past the moment the call would have come.
  RunFrames(150, 0.1f);
  EXPECT_FALSE(shown("ShootingControls"));
  EXPECT_TRUE(shown("Cam"));
}

TEST_F(SceneSwitchesTest, TheCutSceneWaitsInScaledTime) {
  Start("CutScene");
  runtime().clock().SetTimeScale(0.5f);
  RunFrames(300, 0.1f);  // 30 s of frames, 15 s of game time
  EXPECT_FALSE(shown("ShootingControls"));
  // 80 frames add 4 s of game time: about 19 s in all.
  RunFrames(80, 0.1f);
  EXPECT_TRUE(shown("ShootingControls"));
}

TEST_F(SceneSwitchesTest, AScenesCanvasShowsAndTimeRunsWhenItStarts) {
  // Stopped beforehand, so the 1 read at the end must come from the scene.
  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  Start("Hud");
  RunFrames(2);
  EXPECT_TRUE(shown("GameplayCanvas"));
  EXPECT_FLOAT_EQ(runtime().clock().timeScale(), 1);
}

}  // namespace
