#include <gtest/gtest.h>

#include <string>

#include "platform/engine/boot/engine_setup.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/weapon_set.h"
#include "tests/support/runtime_fixture.h"

namespace {

constexpr char kKey[] = "StartSlot";
constexpr int kSlots = 9;

// A weapon set of nine slots whose first two weapons are carried from the start and whose
// starting slot comes from the saved key kKey.
std::string WeaponsScene(const std::string& startSlotKey) {
  // Both lists grow in the same loop so that each path in weaponOrder names a child that exists.
  // The separator is left out for i = 0: the order reads "Weapons/Slot0", "Weapons/Slot1" and so
  // on.
  std::string order;
  std::string weapons;
  for (int i = 0; i < kSlots; ++i) {
    const std::string name = "Slot" + std::to_string(i);
    order += (i ? ", \"" : "\"") + std::string("Weapons/") + name + "\"";
    weapons += (i ? "," : "") + std::string(R"({"name": ")") + name +
               R"(", "components": [{"type": "WeaponBehavior", "haveWeapon": )" + (i < 2 ? "true" : "false") + "}]}";
  }
  return R"({"objects": [{"name": "Weapons", "components": [{"type": "WeaponSet", "weaponOrder": [)" + order +
         R"(], "startSlotKey": ")" + startSlotKey + R"("}], "children": [)" + weapons + "]}]}";
}

class WeaponSlotsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterEngineComponents();
    fps::RegisterFpsComponents();
    RuntimeTest::SetUp();
  }
  // Any saved key has to be written before this call, since the set picks its starting slot during
  // the start-up done here.
  void StartWith(const std::string& startSlotKey = kKey) {
    WriteScene("Weapons", WeaponsScene(startSlotKey));
    Start("Weapons");
    RunFrames(1);
  }
  fps::WeaponSet& set() { return Get<fps::WeaponSet>("Weapons"); }
  // Valid only after a scene with a filled weaponOrder has started and for i from 0 to kSlots - 1;
  // neither the index nor the reference is checked.
  fps::WeaponBehavior& slot(int i) {
    return *set().weaponOrder[static_cast<size_t>(i)].get();
  }
  // The slots whose weapon object shows.
  std::vector<int> shownSlots() {
    std::vector<int> shown;
    for (int i = 0; i < kSlots; ++i) {
      if (slot(i).object().activeSelf()) shown.push_back(i);
    }
    return shown;
  }
};

struct SlotCase {
  int saved;
  int inHand;
};

class StartSlotTest : public WeaponSlotsTest, public testing::WithParamInterface<SlotCase> {};

// With 6 saved, slot 6 is in hand, is marked as carried though the scene said false, and is the
// only one showing. The loop starts at 2 because slots 0 and 1 are carried from the scene anyway.
TEST_P(StartSlotTest, TheSavedSlotsWeaponIsCarriedAndInHand) {
  runtime().keys().SetInt(kKey, GetParam().saved);
  StartWith();
  EXPECT_EQ(set().currentSlot(), GetParam().inHand);
  EXPECT_EQ(set().CurrentWeapon(), &slot(GetParam().inHand));
  EXPECT_TRUE(slot(GetParam().inHand).haveWeapon);
  EXPECT_EQ(shownSlots(), std::vector<int>{GetParam().inHand});
  // Only the chosen slot is marked; the others keep what the scene gave them.
  for (int i = 2; i < kSlots; ++i) {
    if (i != GetParam().inHand) {
      EXPECT_FALSE(slot(i).haveWeapon) << "slot " << i;
    }
  }
}

// The nine slots run from 0 to 8, so 9 is the first number past the end and -1 the first below it.
INSTANTIATE_TEST_SUITE_P(Slots, StartSlotTest,
                         testing::Values(SlotCase{2, 2}, SlotCase{3, 3}, SlotCase{6, 6}, SlotCase{8, 8},
                                         SlotCase{1, 1},
                                         // A key never written reads 0.
                                         SlotCase{0, 0},
                                         // A value the set was never given falls back to slot 0.
                                         SlotCase{9, 0}, SlotCase{-1, 0}));

TEST_F(WeaponSlotsTest, ASlotOutsideTheListIsLoggedAndStartsWithSlotZero) {
  runtime().keys().SetInt(kKey, 12);
  StartWith();
  EXPECT_EQ(set().currentSlot(), 0);
  EXPECT_TRUE(logs().Contains("no weapon in slot 12"));
}

TEST_F(WeaponSlotsTest, WithoutAKeyTheSetStartsWithSlotZero) {
  // Were this 5 used, slot 5 would be in hand, so slot 0 shows that the set did not take it.
  runtime().keys().SetInt(kKey, 5);
  StartWith("");
  EXPECT_EQ(set().currentSlot(), 0);
}

TEST_F(WeaponSlotsTest, SelectingASlotShowsOnlyItsWeapon) {
  StartWith();
  EXPECT_TRUE(set().SelectSlot(7));
  EXPECT_EQ(set().currentSlot(), 7);
  EXPECT_EQ(shownSlots(), std::vector<int>{7});
  // A refused selection returns false and must leave slot 7 in hand.
  EXPECT_FALSE(set().SelectSlot(9));
  EXPECT_EQ(set().currentSlot(), 7);
}

TEST_F(WeaponSlotsTest, ASetWithoutSlotsKeepsTheWeaponTheSceneGaveIt) {
  // With no weaponOrder there is no slot 4 to pick, so the saved value must not displace the
  // Rifle, and currentSlot() reports -1 for no slot. The scene text spells the key out, so it has
  // to stay equal to kKey.
  runtime().keys().SetInt(kKey, 4);
  WriteScene("Single", R"({"objects": [{"name": "Weapons", "components": [{"type": "WeaponSet", "currentWeapon": "Weapons/Rifle", "startSlotKey": "StartSlot"}],
    "children": [{"name": "Rifle", "components": [{"type": "WeaponBehavior"}]}]}]})");
  Start("Single");
  RunFrames(1);
  EXPECT_EQ(set().CurrentWeapon(), Object("Weapons/Rifle").GetComponent<fps::WeaponBehavior>());
  EXPECT_EQ(set().currentSlot(), -1);
}

}  // namespace

namespace {

TEST_F(WeaponSlotsTest, SwitchingTakesOnlyCarriedWeaponsAndTurnsThemOverInSlotOrder) {
  runtime().keys().SetInt(kKey, 5);
  StartWith();
  ASSERT_EQ(set().startSlot(), 5);
  // Carried: 0, 1 and the start slot 5.
  EXPECT_EQ(set().NextCarriedSlot(1), 0) << "past the end, round to the first";
  EXPECT_EQ(set().NextCarriedSlot(-1), 1);
  EXPECT_FALSE(set().SwitchToSlot(3)) << "a weapon not carried";
  EXPECT_FALSE(set().SwitchToSlot(5)) << "the one in hand already";
  EXPECT_FALSE(set().SwitchToSlot(kSlots)) << "no such slot";
  EXPECT_EQ(set().lastSwitchTime, -16) << "nothing changed, no switch time";

  RunFrames(3);
  ASSERT_TRUE(set().SwitchToSlot(1));
  EXPECT_EQ(set().currentSlot(), 1);
  EXPECT_EQ(shownSlots(), std::vector<int>{1});
  EXPECT_FLOAT_EQ(set().lastSwitchTime, static_cast<float>(runtime().clock().time()));
  set().NextWeapon();
  EXPECT_EQ(set().currentSlot(), 5);
}

TEST_F(WeaponSlotsTest, WithOnlyTheWeaponInHandCarriedThereIsNothingToTurnTo) {
  StartWith();
  slot(1).haveWeapon = false;
  ASSERT_EQ(set().currentSlot(), 0);
  EXPECT_EQ(set().NextCarriedSlot(1), -1);
  EXPECT_EQ(set().NextCarriedSlot(-1), -1);
  set().NextWeapon();
  EXPECT_EQ(set().currentSlot(), 0);
}

}  // namespace
