#include <gtest/gtest.h>

#include "game/sound_manager.h"
#include "tests/game/screens_fixture.h"

namespace {

using gametest::ScreensTest;

constexpr float kTick = 0.1f;  // frames of 0.1 s land exactly on the splash's 5 s

TEST_F(ScreensTest, TheBuildStartsOnTheSplashWhichOpensTheMainMenuAfterFiveSeconds) {
  ASSERT_EQ(runtime().build().firstScene, "Splash");
  Start(runtime().build().firstScene);
  RunFrames(49, kTick);  // 4.9 s
  EXPECT_EQ(scene(), "Splash");
  RunFrames(2, kTick);   // the call falls due at 5 s, the switch at that frame's end
  EXPECT_EQ(scene(), "MainMenu");
  // The menu's copy of the sound singleton went as it loaded; the splash's lives on.
  EXPECT_EQ(runtime().FindObjectsOfType<game::SoundManager>().size(), 1u);
}

TEST_F(ScreensTest, TheSplashSetsTimeRunningAgain) {
  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  Open("Splash");
  RunFrames(1);
  EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(ScreensTest, ASceneChangeWithinTheSplashSecondsCancelsTheMainMenu) {
  Open("Splash");
  RunFrames(20, kTick);
  Start("gunstore");
  RunFrames(60, kTick);
  EXPECT_EQ(scene(), "gunstore");
}

}  // namespace
