/*
 * Puts a mission into its won, failed or paused state, presses the panel's buttons and checks
 * which scene is active afterwards and whether time runs. The usual shape is: start a level, wait
 * until the time scale is 0, act, then run a few frames so that a requested scene load can take
 * place. A leave that works must set the clock back to 1, while one that fails, or a link that
 * opens outside the game, must leave it at 0.
 */
#include <gtest/gtest.h>

#include "game/sound_manager.h"
#include "tests/game/mission_fixture.h"

namespace {

using gametest::MissionTest;

enum class Panel { Success, Fail, Pause };

struct ButtonCase {
  Panel panel;
  const char* button;
  const char* loads;
};

class ResultButtonTest : public MissionTest, public testing::WithParamInterface<ButtonCase> {
 protected:
  // Brings up the panel and waits until the game behind it is frozen.
  std::string OpenPanel(Panel panel) {
    switch (panel) {
      case Panel::Success:
        // Two kills win level 0, the level started before this call; the freeze follows later, so
        // the wait is on the time scale and not on the panel.
        KillSoldiers(2);
        EXPECT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
        return "Canvas/SuccessPanel";
      case Panel::Fail:
        controller().levelFail();
        EXPECT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
        return "Canvas/FailPanel";
      case Panel::Pause:
        // The pause button sits on the running HUD, and one frame is enough for the freeze, so no
        // wait is needed here.
        EXPECT_TRUE(engine::ui::Press(runtime(), "Canvas/Crosshair/PauseButton"));
        RunFrames(1);
        return "Canvas/PausePanel";
    }
    return {};
  }
};

TEST_P(ResultButtonTest, EachButtonRestoresTheTimeScaleAndLoadsItsScene) {
  StartMission(0);
  const std::string panel = OpenPanel(GetParam().panel);
  ASSERT_TRUE(shown(panel));
  ASSERT_FLOAT_EQ(timeScale(), 0);

  // Drops the mission's own sounds, so that the front record below is the first sound played after
  // the press.
  audio().ClearPlayed();
  ASSERT_TRUE(engine::ui::Press(runtime(), panel + "/" + GetParam().button));
  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), GetParam().loads);
  EXPECT_FLOAT_EQ(timeScale(), 1);
  ASSERT_FALSE(audio().Played().empty());
  EXPECT_NE(audio().Played().front().clipName.find("click"), std::string::npos);
  // The saved level is left for the level selection to change.
  EXPECT_EQ(key(game::keys::kLevel), 0);
}

INSTANTIATE_TEST_SUITE_P(Panels, ResultButtonTest,
                         testing::Values(ButtonCase{Panel::Success, "NextButton", "LevelSelection"},
                                         ButtonCase{Panel::Success, "ReplayButton", "ShootingAlly"},
                                         ButtonCase{Panel::Success, "HomeButton", "MainMenu"},
                                         ButtonCase{Panel::Fail, "ReplayButton", "ShootingAlly"},
                                         ButtonCase{Panel::Fail, "MenuButton", "MainMenu"},
                                         ButtonCase{Panel::Fail, "HomeButton", "MainMenu"},
                                         ButtonCase{Panel::Pause, "ReplayButton", "ShootingAlly"},
                                         ButtonCase{Panel::Pause, "HomeButton", "MainMenu"}));

TEST_F(MissionTest, AReplayStartsTheSameLevelAfresh) {
  StartMission(1);
  KillSoldiers(3);
  ASSERT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/SuccessPanel/ReplayButton"));
  RunFrames(2);
  // The three kills that won the first run are gone from the counter, so it reads 0 of 3 again.
  EXPECT_EQ(text("Canvas/KillCounter"), "0/3");
  EXPECT_FALSE(shown("Canvas/SuccessPanel"));
  EXPECT_TRUE(shown("Levels/Level01"));
  EXPECT_FALSE(controller().isFinishedLevel);
  // The first sound singleton lives on; the scene's own copy went as it loaded.
  EXPECT_EQ(runtime().FindObjectsOfType<game::SoundManager>().size(), 1u);
  // One line from the first start and one from the replay: the level was set up a second time.
  EXPECT_EQ(logs().Count("Level No . : 1"), 2u);
}

TEST_F(MissionTest, RateUsOpensTheGamesStorePageAndStays) {
  StartMission(0);
  KillSoldiers(2);
  ASSERT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/SuccessPanel/RateButton"));
  RunFrames(3);
  const std::string expected = std::string(gametest::kStorePrefix) + "com.squadfire.game";
  EXPECT_EQ(openedLinks, std::vector<std::string>{expected});
  EXPECT_EQ(controller().rateUsLink(), expected);
  EXPECT_EQ(runtime().activeSceneName(), "ShootingAlly");
  EXPECT_TRUE(shown("Canvas/SuccessPanel"));
  EXPECT_FLOAT_EQ(timeScale(), 0);
}

TEST_F(MissionTest, RateUsRefusesAStorePrefixOfAnotherScheme) {
  WriteContent("build.json", R"({"applicationId": "com.squadfire.game", "storePagePrefix": "file:///tmp/"})");
  // The new runtime is built after the file is written, so it starts with the changed prefix.
  Restart();
  StartMission(0);
  controller().RateUs();
  EXPECT_TRUE(openedLinks.empty());
  EXPECT_TRUE(logs().Contains("link refused"));
}

struct UnbuiltCase {
  const char* operation;
  const char* scene;
};

class UnbuiltSceneTest : public MissionTest, public testing::WithParamInterface<UnbuiltCase> {};

TEST_P(UnbuiltSceneTest, ScenesWithoutAScreenAreLoadedOnlyWhenTheBuildHasThem) {
  StartMission(0);
  // Paused first, so that a time scale of 0 afterwards shows that the refused load did not release
  // the game.
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/Crosshair/PauseButton"));
  RunFrames(1);
  // Emptied so that the count of one line below covers the refused load alone.
  logs().Clear();

  // True says that the operation was found and called, not that the scene loaded: the game stays
  // where it is.
  ASSERT_TRUE(controller().CallOperation(GetParam().operation));
  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), "ShootingAlly");
  EXPECT_FLOAT_EQ(timeScale(), 0) << "the pause stays";
  EXPECT_EQ(logs().Lines().size(), 1u);

  // With the scene file in place the same operation goes through without a restart, so whether a
  // scene exists is looked up at the call.
  WriteScene(GetParam().scene, R"({"objects": []})");
  ASSERT_TRUE(controller().CallOperation(GetParam().operation));
  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), GetParam().scene);
  EXPECT_FLOAT_EQ(timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Operations, UnbuiltSceneTest,
                         testing::Values(UnbuiltCase{"Goback", "LEVEL"},
                                         UnbuiltCase{"ModeSelection", "ModeSelection"}));

}  // namespace

namespace {

TEST_F(MissionTest, ALeaveWhoseSceneCannotLoadKeepsTheGameFrozenBehindThePanel) {
  std::filesystem::remove(config_.contentDir / "scenes" / "MainMenu.json");
  StartMission(0);
  controller().levelFail();
  ASSERT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/FailPanel/HomeButton"));
  RunFrames(5);
  EXPECT_EQ(runtime().activeSceneName(), "ShootingAlly");
  EXPECT_FLOAT_EQ(timeScale(), 0);  // the world behind the panel does not come back to life
  EXPECT_TRUE(shown("Canvas/FailPanel"));
  EXPECT_EQ(logs().Count("unknown scene 'MainMenu'"), 1u);
}

TEST_F(MissionTest, AReplayInTheFrameTheResultFreezeFallsDueStartsTheNewSceneRunning) {
  // The fail routine shows its panel and leaves the freeze pending for a fraction of a second;
  // leave on every frame of that wait, the last one included.
  for (int framesWaited = 0; framesWaited < 30; ++framesWaited) {
    StartMission(0);
    controller().levelFail();
    // Showad is the pending call that freezes the game; while it waits, the panel is up and time
    // still runs.
    ASSERT_TRUE(RunUntil([&] { return controller().IsInvoking("Showad"); }, 600));
    RunFrames(framesWaited);
    if (!controller().IsInvoking("Showad")) break;  // the freeze came; every earlier frame was tried
    ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/FailPanel/ReplayButton"));
    // The load and one frame of the new scene; a freeze that fell due around the switch would show
    // here as a time scale of 0.
    RunFrames(2);
    EXPECT_EQ(runtime().activeSceneName(), "ShootingAlly");
    EXPECT_FLOAT_EQ(timeScale(), 1) << "left " << framesWaited << " frames into the wait";
    EXPECT_FALSE(controller().isFinishedLevel);
  }
}

}  // namespace
