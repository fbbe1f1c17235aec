#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_manager.h"
#include "game/level_controller.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/player_character.h"
#include "tests/ads/ads_fixture.h"

namespace {

using adsdk::Unit;

// The mission's watch-video button, on the project's gameplay scene and ad configuration. The
// ad manager comes from a first scene, as the splash brings it; the gameplay scene's own copy
// destroys itself, so the button must reach the live manager.
class HealthRouteTest : public adstest::AdsTest {
 protected:
  static constexpr char kButton[] = "Canvas/WatchVideoButton";

  void SetUp() override {
    AdsTest::SetUp();
    const auto project = testsupport::ProjectContentDir();
    std::filesystem::copy(project / "sounds", config_.contentDir / "sounds");
    std::filesystem::create_directories(config_.contentDir / "ads");
    std::filesystem::copy_file(project / "ads" / "ads.json", config_.contentDir / "ads" / "ads.json");
    std::filesystem::copy_file(project / "scenes" / "ShootingAlly.json",
                               config_.contentDir / "scenes" / "ShootingAlly.json");
    WriteScene("First", R"({"objects": [{"name": "AdManager", "components": [{"type": "AdManager", "configFile": "ads/ads.json"}]}]})");
    WriteScene("MainMenu", R"({"objects": [{"name": "MainMenuMarker"}]})");
    // The gameplay scene's navigation meshes are the same for every test that plays it.
    const auto shared = std::filesystem::temp_directory_path() / "squadfire-mission-tests-navcache";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(config_.dataDir.value());
    std::filesystem::create_directory_symlink(shared, config_.dataDir.value() / "navcache");
    Restart();
    Start("First");
    RunSeconds(1.5f);  // the first AdMob video of sequence 2 is loaded
    runtime().keys().SetInt(game::keys::kLevel, 0);
    ASSERT_TRUE(runtime().LoadScene("ShootingAlly"));
    RunFrames(2);
    ASSERT_EQ(runtime().activeSceneName(), "ShootingAlly");
    player().hitPoints = 40;
  }
  fps::PlayerCharacter& player() { return *runtime().Find("Player")->GetComponent<fps::PlayerCharacter>(); }
  bool buttonShown() { return runtime().Find(kButton) != nullptr; }
  bool& isForHealth() { return game::GameManager::Instance().IsForHealth; }
  int healthKey() { return runtime().keys().GetInt(game::keys::kForHealthFunc); }
};

TEST_F(HealthRouteTest, APaidVideoFromTheMissionsButtonHealsThePlayerAndHidesTheButton) {
  EXPECT_EQ(runtime().FindObjectsOfType<ads::AdManager>().size(), 1u);
  ASSERT_TRUE(engine::ui::Press(runtime(), kButton));
  EXPECT_TRUE(isForHealth());
  ASSERT_TRUE(sdks().adOnScreen());
  EXPECT_EQ(shows(Unit::AdMobRewarded), 1);

  RunSeconds(4.0f);
  EXPECT_FLOAT_EQ(player().hitPoints, 40);
  WatchToTheEnd();
  EXPECT_EQ(coins(), 500);
  EXPECT_FLOAT_EQ(player().hitPoints, 100);
  EXPECT_FALSE(buttonShown());
  EXPECT_FALSE(isForHealth());
  EXPECT_EQ(healthKey(), 0);

  sdks().CloseShownAd();
  RunSeconds(1.0f);
  EXPECT_EQ(coins(), 500);
}

TEST_F(HealthRouteTest, ASkippedVideoPaysNothingHealsNothingAndDropsTheRequest) {
  sdks().control(Unit::AdMobRewarded).outcome = adsdk::VideoOutcome::Skip;
  ASSERT_TRUE(engine::ui::Press(runtime(), kButton));
  WatchToTheEnd();
  EXPECT_EQ(coins(), 0);
  EXPECT_FALSE(isForHealth());
  EXPECT_FLOAT_EQ(player().hitPoints, 40);
  EXPECT_TRUE(buttonShown());
}

TEST_F(HealthRouteTest, ARequestLeftPendingEndsWithTheMissionSoALaterVideoNeverHeals) {
  // The loaded AdMob video goes unwatched and none comes after it: the press finds sequence 2's
  // first source and its fail-over (the same) with nothing ready, and shows nothing.
  sdks().control(Unit::AdMobRewarded).fill = false;
  ASSERT_TRUE(ads::AdManager::Instance(runtime())->showAdNetwork(ads::AdNetwork::ADMOBREWARDEDVIDEO));
  sdks().CloseShownAd();
  RunSeconds(1.5f);
  ASSERT_TRUE(engine::ui::Press(runtime(), kButton));
  EXPECT_FALSE(sdks().adOnScreen());
  EXPECT_TRUE(isForHealth());

  ASSERT_TRUE(runtime().LoadScene("MainMenu"));
  RunFrames(2);
  EXPECT_FALSE(isForHealth());

  // A video watched in the menu pays coins only.
  sdks().control(Unit::AdMobRewarded).fill = true;
  ads::AdManager::Instance(runtime())->RequestRewardBasedVideo();
  RunSeconds(1.5f);
  ads::AdManager::Instance(runtime())->ShowSequence(2);
  WatchToTheEnd();
  EXPECT_EQ(coins(), 500);
  EXPECT_EQ(healthKey(), 0);
}

}  // namespace
