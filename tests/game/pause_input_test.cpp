// The pause input (Esc, a gamepad's Start, the on-screen pause: the touch package's "Pause")
// pauses a running mission exactly as the HUD's pause button does.

#include <gtest/gtest.h>

#include "platform/adsdk/test_panel.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"

namespace {

using gametest::MissionTest;

class PauseInputTest : public MissionTest {
 protected:
  // One tap of the pause input, as the window feeds it; the frame that reads it, and the next,
  // where a new time scale takes hold.
  void TapPause() {
    touch::Input(runtime()).SetButton(touch::Button::Pause, true);
    touch::Input(runtime()).SetButton(touch::Button::Pause, false);
    RunFrames(2);
  }
  bool paused() { return shown("Canvas/PausePanel") && timeScale() == 0; }
};

TEST_F(PauseInputTest, ThePauseInputPausesAsThePauseButtonDoes) {
  StartMission(0);
  RunFrames(10);
  TapPause();
  EXPECT_TRUE(paused());
  EXPECT_FALSE(shown("Canvas/Minimap"));
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  const double frozen = runtime().clock().time();
  RunFrames(10);
  EXPECT_EQ(runtime().clock().time(), frozen);

  // Resume, and the input pauses again.
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/PausePanel/ResumeButton"));
  RunFrames(2);
  ASSERT_FALSE(paused());
  TapPause();
  EXPECT_TRUE(paused());
}

TEST_F(PauseInputTest, AHeldPauseInputPausesOnceAndLeavesAResumeAlone) {
  StartMission(0);
  RunFrames(2);
  touch::Input(runtime()).SetButton(touch::Button::Pause, true);
  RunFrames(2);
  ASSERT_TRUE(paused());
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/PausePanel/ResumeButton"));
  RunFrames(5);  // still held: only its first frame counts
  EXPECT_FALSE(paused());
  EXPECT_EQ(timeScale(), 1);
}

TEST_F(PauseInputTest, OnceTheLevelEndedThePauseInputOpensNoPausePanel) {
  StartMission(4);
  RunFrames(30);
  HurtPlayer(120);
  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel"));
  TapPause();
  EXPECT_FALSE(shown("Canvas/PausePanel"));
  EXPECT_TRUE(shown("Canvas/FailPanel"));
}

TEST_F(PauseInputTest, WhileAnAdCoversTheScreenThePauseInputOpensNoPausePanel) {
  StartMission(0);
  RunFrames(5);
  // The full-screen panel an ad shows, by the name the game knows it by.
  auto* ad = runtime().CreateObject(adsdk::AdTestPanel::kObjectName);
  RunFrames(1);
  TapPause();
  EXPECT_FALSE(shown("Canvas/PausePanel"));
  EXPECT_EQ(timeScale(), 1);

  // Once the ad is gone the input pauses again.
  runtime().Destroy(*ad);
  RunFrames(1);
  TapPause();
  EXPECT_TRUE(paused());
}

}  // namespace
