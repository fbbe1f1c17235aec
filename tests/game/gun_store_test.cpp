#include <gtest/gtest.h>

#include <cmath>

#include "game/gun_selection_script.h"
#include "platform/touch/touch_input.h"
#include "tests/game/screens_fixture.h"

namespace {

using gametest::ScreensTest;

constexpr int kGun1Price = 500;

class GunStoreTest : public ScreensTest {
 protected:
  // The base set-up has to come first, as opening a scene needs the runtime. Tests that need other
  // keys in place when the store starts set them and open it again.
  void SetUp() override {
    ScreensTest::SetUp();
    Open("gunstore");
  }
  static std::string GunButton(int index) { return "Canvas/GunSelectors/Gun" + std::to_string(index) + "Button"; }
  void TapGun(int index) { Tap(GunButton(index)); }
  game::GunSelectionScript& store() { return Get<game::GunSelectionScript>("GunStore"); }
  int slot() { return key(game::keys::kCurrentGunIndex); }
  // Which of the seven models and stat panels show.
  std::vector<int> gunsShown() {
    std::vector<int> shownGuns;
    // Model and stat panel must agree for each gun. A mismatch is reported with the gun's number
    // but does not stop the loop, and the returned list follows the models.
    for (int i = 0; i < 7; ++i) {
      const bool model = shown("Showroom/Turntable/Gun" + std::to_string(i));
      const bool stats = shown("Canvas/Stats/Gun" + std::to_string(i) + "Stats");
      EXPECT_EQ(model, stats) << "gun " << i;
      if (model) shownGuns.push_back(i);
    }
    return shownGuns;
  }
  // Lock image and Buy button show together, and the Next button shows only without them. The
  // three are checked on every call, so a half-switched view fails even where the caller expects
  // the returned value.
  bool lockedView() {
    const bool lock = shown("Canvas/LockImage");
    EXPECT_EQ(lock, shown("Canvas/BuyButton"));
    EXPECT_NE(lock, shown("Canvas/NextButton"));
    return lock;
  }
};

TEST_F(GunStoreTest, OpeningTheStoreMakesGunZeroTheStartingGunEvenAfterAnotherChoice) {
  setKey(game::keys::kCurrentGunIndex, 7);  // gun 5, chosen on an earlier visit
  // A second opening, since the first happened in the set-up before the key was changed.
  Open("gunstore");
  EXPECT_EQ(slot(), 2);
  EXPECT_EQ(gunsShown(), std::vector<int>{0});
  EXPECT_FALSE(lockedView());
  // Leaving without a tap takes gun 0 into the mission.
  Tap("Canvas/NextButton");
  EXPECT_EQ(scene(), "LevelSelection");
  EXPECT_EQ(slot(), 2);
}

TEST_F(GunStoreTest, EveryOwnedGunBecomesTheStartingGunWithItsPriceShown) {
  // Only gun 1 is ever charged: the guns owned from the start show 0.
  const int prices[] = {0, kGun1Price, 0, 0, 0, 0, 0};
  for (int gun : {0, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(gun);
    TapGun(gun);
    EXPECT_EQ(slot(), gun + 2);
    EXPECT_EQ(gunsShown(), std::vector<int>{gun});
    EXPECT_EQ(text("Canvas/PriceTag/Price"), std::to_string(prices[gun]));
    EXPECT_FALSE(lockedView());
  }
}

TEST_F(GunStoreTest, AnUnownedGunOneShowsLockedAndKeepsTheGunChosenBefore) {
  TapGun(4);
  TapGun(1);
  // Still 4 + 2 from the first tap: looking at a locked gun moves the view and the price but not
  // the stored choice.
  EXPECT_EQ(slot(), 6);
  EXPECT_EQ(gunsShown(), std::vector<int>{1});
  EXPECT_EQ(text("Canvas/PriceTag/Price"), std::to_string(kGun1Price));
  EXPECT_TRUE(lockedView());
}

struct BuyCase {
  int coins;
  bool bought;
};

class BuyTest : public GunStoreTest, public testing::WithParamInterface<BuyCase> {};

TEST_P(BuyTest, GunOneIsBoughtWithAtLeastItsPrice) {
  setKey(game::keys::kGameCurrency, GetParam().coins);
  TapGun(1);
  // Drops what opening and tapping logged, so the checks below see only what the purchase wrote.
  logs().Clear();
  Tap("Canvas/BuyButton");
  // The balance logged is the one before the price is taken: with 800 coins the log holds 800
  // although 300 remain.
  EXPECT_TRUE(logs().Contains(std::to_string(GetParam().coins)));
  if (GetParam().bought) {
    EXPECT_EQ(key(game::keys::kGameCurrency), GetParam().coins - kGun1Price);
    EXPECT_EQ(key(game::keys::kBuyGun1), 1);
    // Buying also selects the gun, with no further tap: 1 + 2 = 3.
    EXPECT_EQ(slot(), 3);
    EXPECT_FALSE(lockedView());
    EXPECT_FALSE(shown("Canvas/NotEnoughCash"));
    EXPECT_TRUE(logs().Contains("Unlock with Video"));
  } else {
    // A refused purchase changes no key. The slot keeps the 2 that opening the store wrote.
    EXPECT_TRUE(shown("Canvas/NotEnoughCash"));
    EXPECT_EQ(key(game::keys::kGameCurrency), GetParam().coins);
    EXPECT_EQ(key(game::keys::kBuyGun1), 0);
    EXPECT_EQ(slot(), 2);
    EXPECT_TRUE(lockedView());
    EXPECT_FALSE(logs().Contains("Unlock with Video"));
    // The panel takes the presses until its button closes it.
    EXPECT_EQ(engine::ui::ButtonAt(runtime(), centreOf(GunButton(3)), screenSize()), nullptr);
    Tap("Canvas/NotEnoughCash/OkButton");
    EXPECT_FALSE(shown("Canvas/NotEnoughCash"));
  }
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), std::to_string(key(game::keys::kGameCurrency)));
}

// The price itself is enough and one coin less is not. The row with 300 to spare shows that only
// the price is taken, not the whole balance.
INSTANTIATE_TEST_SUITE_P(Balances, BuyTest,
                         testing::Values(BuyCase{kGun1Price, true}, BuyCase{kGun1Price - 1, false},
                                         BuyCase{kGun1Price + 300, true}, BuyCase{0, false}));

TEST_F(GunStoreTest, ABoughtGunOneIsOwnedAfterLeavingAndComingBack) {
  // Exactly one purchase's worth, so the balance is 0 on the second visit and the gun can be
  // selected there only because it is owned.
  setKey(game::keys::kGameCurrency, kGun1Price);
  TapGun(1);
  Tap("Canvas/BuyButton");
  Tap("Canvas/BackButton");
  ASSERT_EQ(scene(), "MainMenu");
  Tap("Canvas/PlayButton");
  ASSERT_EQ(scene(), "gunstore");
  EXPECT_EQ(slot(), 2);
  TapGun(1);
  EXPECT_EQ(slot(), 3);
  EXPECT_FALSE(lockedView());
}

TEST_F(GunStoreTest, BuyingIsForGunOneOnly) {
  setKey(game::keys::kGameCurrency, 5000);
  TapGun(5);
  // Called directly, as the Buy button is hidden while an owned gun is in view.
  store().Buygun();
  EXPECT_EQ(key(game::keys::kGameCurrency), 5000);
  EXPECT_EQ(key(game::keys::kBuyGun1), 0);
  EXPECT_EQ(slot(), 7);
}

TEST_F(GunStoreTest, TheCoinLabelFollowsTheBalanceOnTheNextFrame) {
  setKey(game::keys::kGameCurrency, 500);
  RunFrames(1);
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "500");
}

TEST_F(GunStoreTest, ADragAcrossTheModelTurnsItAboutItsOwnVerticalAxis) {
  engine::Transform& turntable = Object("Showroom/Turntable").transform();
  // Kept to show that the turn happens in place: a rotation about some other point would move the
  // turntable as well.
  const engine::Vec3 before = turntable.position();
  // The drag's motion reaches the "Mouse X" axis of the frame, as a finger's would.
  touch::Input(runtime()).FeedAxis(touch::Axis::MouseX, 30);
  RunFrames(1);
  ASSERT_TRUE(engine::ui::Drag(runtime(), "Canvas/DragArea", {30, 0}));
  // -(30 x speed 20 x 1/60 s) = -10 degrees of yaw, in place.
  EXPECT_NEAR(turntable.eulerAngles().y, 350.0f, 1e-3f);
  // No tilt may creep in; the yaw above reads 350 because -10 degrees is reported in the range
  // from 0 to 360.
  EXPECT_NEAR(turntable.eulerAngles().x, 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(turntable.position() - before), 0.0f, 1e-5f);

  // No motion this frame: no turn.
  RunFrames(1);
  ASSERT_TRUE(engine::ui::Drag(runtime(), "Canvas/DragArea", {0, 0}));
  EXPECT_NEAR(turntable.eulerAngles().y, 350.0f, 1e-3f);
}

TEST_F(GunStoreTest, TheStoreFreesThePointerAndShowsItsModels) {
  touch::TouchInput& input = touch::Input(runtime());
  // Sets the opposite of what the store needs, so the checks pass only if opening it changes both
  // settings.
  input.SetPointerLocked(true);
  input.SetPointerVisible(false);
  Open("gunstore");
  EXPECT_FALSE(input.pointerLocked());
  EXPECT_TRUE(input.pointerVisible());
  EXPECT_TRUE(shown("Showroom"));
}

}  // namespace

namespace {

TEST_F(GunStoreTest, TheButtonsMarkTheOwnedGunsAndTheOneGoingIntoTheMission) {
  auto marked = [&](const char* mark) {
    std::vector<int> guns;
    for (int i = 0; i < 7; ++i) {
      if (shown(GunButton(i) + "/" + mark)) guns.push_back(i);
    }
    return guns;
  };
  RunFrames(1);
  EXPECT_EQ(marked("Owned"), (std::vector<int>{0, 2, 3, 4, 5, 6})) << "gun 1 is not owned yet";
  EXPECT_EQ(marked("Chosen"), std::vector<int>{0});
  TapGun(4);
  RunFrames(1);
  EXPECT_EQ(marked("Chosen"), std::vector<int>{4});
  // An unowned gun 1 on show is not the one going into the mission.
  TapGun(1);
  RunFrames(1);
  EXPECT_EQ(marked("Chosen"), std::vector<int>{4});
  setKey(game::keys::kGameCurrency, kGun1Price);
  Tap("Canvas/BuyButton");
  RunFrames(1);
  EXPECT_EQ(marked("Owned"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(marked("Chosen"), std::vector<int>{1});
}

TEST_F(GunStoreTest, EachStatBarCarriesItsNumber) {
  // The rifle's rated damage and the magazine it really has, beside their bars.
  EXPECT_EQ(text("Canvas/Stats/Gun0Stats/DamageValue"), "34");
  EXPECT_EQ(text("Canvas/Stats/Gun0Stats/MagazineValue"), "30");
  TapGun(6);
  EXPECT_EQ(text("Canvas/Stats/Gun6Stats/AccuracyValue"), "95");
  EXPECT_EQ(text("Canvas/Stats/Gun6Stats/MagazineValue"), "5");
}

}  // namespace
