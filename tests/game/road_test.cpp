#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"
#include "platform/soldiers/enemy_soldier.h"
#include "tests/game/screens_fixture.h"

namespace {

using gametest::ScreensTest;

// The whole road by taps, as a player goes it: splash, main menu, gun store (gun 1 bought with
// the coins a rewarded video paid), level selection, the background load, the mission won, and
// back to the level selection with the progress the win left.
TEST_F(ScreensTest, APlayerGoesFromTheSplashThroughAMissionAndBackToTheLevelSelection) {
  // Earlier wins: levels up to 10 open, and no coins yet.
  setKey(game::keys::kLevelInfo, 10);

  Open(runtime().build().firstScene);
  ASSERT_TRUE(RunUntil([&] { return scene() == "MainMenu"; }, 400));
  RunFrames(1);
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "0");

  Tap("Canvas/PlayButton");
  ASSERT_EQ(scene(), "gunstore");
  // A rewarded video watched to its end pays for gun 1; closing it pays nothing more.
  Tap("Canvas/WatchVideoButton");
  ASSERT_NE(runtime().Find("AdTestPanel"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return key(game::keys::kGameCurrency) == 500; }, 400));
  Tap("AdTestPanel/CloseButton");
  RunFrames(2);
  EXPECT_EQ(runtime().Find("AdTestPanel"), nullptr);
  EXPECT_EQ(key(game::keys::kGameCurrency), 500);
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "500");
  Tap("Canvas/GunSelectors/Gun1Button");
  Tap("Canvas/BuyButton");
  EXPECT_EQ(key(game::keys::kGameCurrency), 0);
  EXPECT_EQ(key(game::keys::kCurrentGunIndex), 3);
  Tap("Canvas/NextButton");
  ASSERT_EQ(scene(), "LevelSelection");
  EXPECT_FALSE(Get<engine::Button>("Canvas/Levels/Lv11").interactable);

  Tap("Canvas/Levels/Lv10");
  Tap("Canvas/PlayButton");
  ASSERT_TRUE(shown("Canvas/LoadingPanel"));
  ASSERT_TRUE(RunUntilReal([&] { return scene() == "ShootingAlly"; }, 60));
  RunFrames(1);

  // The gun bought is the one in hand.
  auto& weapons = Get<fps::WeaponSet>("CameraPivot/Main Camera/Weapon");
  EXPECT_EQ(weapons.currentSlot(), 3);
  EXPECT_EQ(weapons.CurrentWeapon()->object().name(), "SMG");

  // Hurt, the player watches the mission's video for health: the copy of the ad manager serving
  // the run since the splash answers, pays its coins and the level controller refills the player.
  auto& player = Get<fps::PlayerCharacter>("Player");
  RunFrames(180);  // a while into the mission: the ads asked for after the last video have come
  player.hitPoints = 40;
  Tap("Canvas/WatchVideoButton");
  ASSERT_NE(runtime().Find("AdTestPanel"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return key(game::keys::kGameCurrency) == 500; }, 400));
  RunFrames(2);
  EXPECT_FLOAT_EQ(player.hitPoints, 100);
  EXPECT_FALSE(shown("Canvas/WatchVideoButton"));
  Tap("AdTestPanel/CloseButton");
  RunFrames(2);

  // Level 10 takes 15 kills.
  int dealt = 0;
  for (auto* soldier : runtime().FindObjectsOfType<soldiers::EnemySoldier>()) {
    if (dealt == 15) break;
    fps::DealDamage(soldier->object(), fps::Damage{soldier->transform().position(), 500, nullptr, false});
    ++dealt;
  }
  ASSERT_EQ(dealt, 15);
  ASSERT_TRUE(RunUntil([&] { return shown("Canvas/SuccessPanel") && timeScale() == 0; }, 600));
  EXPECT_EQ(key(game::keys::kGameCurrency), 800);
  EXPECT_EQ(key(game::keys::kLevelInfo), 11);

  Tap("Canvas/SuccessPanel/NextButton");
  ASSERT_EQ(scene(), "LevelSelection");
  EXPECT_FLOAT_EQ(timeScale(), 1);
  EXPECT_TRUE(Get<engine::Button>("Canvas/Levels/Lv11").interactable);
  EXPECT_FALSE(Get<engine::Button>("Canvas/Levels/Lv12").interactable);
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "800");
}

}  // namespace
