// The HUD's view of the fight on the real gameplay scene: the rounds left after shots and a
// reload, the reload prompt, the health number after a hit, the side the hit mark points to, the
// "+1" after a kill, and the fail panel's line for each way a level is lost.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/ui/widgets.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/crosshair.h"
#include "platform/fps/hit_feedback.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"

namespace gametest {
namespace {

class CombatHudTest : public MissionTest {
 protected:
  // A mission with the rifle from the store in hand (slot 2; slot 0 is the knife).
  void StartWithRifle() {
    runtime().keys().SetInt(game::keys::kCurrentGunIndex, 2);
    StartMission(0);
  }
  fps::WeaponBehavior& gun() {
    return *runtime().Find("CameraPivot/Main Camera/Weapon")->GetComponent<fps::WeaponSet>()->CurrentWeapon();
  }
  void Press(touch::Button button) {
    touch::Input(runtime()).SetButton(button, true);
    RunFrames(1);
    touch::Input(runtime()).SetButton(button, false);
    RunFrames(1);
  }
  // One shot, spaced by more than any gun's fire interval.
  void Shoot() {
    Press(touch::Button::Fire);
    RunFrames(30);
  }
  engine::Image& image(std::string_view path) { return *runtime().Find(path)->GetComponent<engine::Image>(); }
  bool labelShown(std::string_view path) {
    const engine::SceneObject* object = runtime().Find(path);
    const engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
    return label && label->isActiveAndEnabled() && !label->text.empty();
  }
  const engine::Transform& view() { return *fps::CameraRig::OfMainCamera(runtime())->mainCameraTransform(); }
  // The player is hit by someone standing `metres` to the view's right (negative: left).
  void HitFromTheSide(float metres) {
    engine::SceneObject& shooter = *runtime().Find("Spawnpoints/Spawn09");
    engine::Vec3 right = view().right();
    right.y = 0;
    shooter.transform().SetPosition(view().position() + glm::normalize(right) * metres);
    player().ApplyDamage(fps::Damage{{0, 1, 0}, 10, &shooter, false});
    RunFrames(1);
  }
};

TEST_F(CombatHudTest, TheRoundsLeftFollowTheShotsAndTheReloadWithAPromptWhenLow) {
  StartWithRifle();
  RunFrames(60);  // the gun is ready
  const int magazine = gun().magazineSize;
  const std::string full = std::to_string(magazine) + " / " + std::to_string(magazine);
  EXPECT_EQ(text("Canvas/Crosshair/AmmoText"), full);
  EXPECT_FALSE(shown("Canvas/Crosshair/ReloadPrompt"));

  Shoot();
  Shoot();
  EXPECT_EQ(text("Canvas/Crosshair/AmmoText"), std::to_string(magazine - 2) + " / " + std::to_string(magazine));
  EXPECT_FALSE(shown("Canvas/Crosshair/ReloadPrompt")) << "plenty left";

  // Low: the prompt asks for a reload.
  gun().ammo = magazine / 5;
  RunFrames(1);
  ASSERT_TRUE(shown("Canvas/Crosshair/ReloadPrompt"));
  EXPECT_EQ(text("Canvas/Crosshair/ReloadPrompt"), "R  RELOAD");

  Press(touch::Button::Reload);
  EXPECT_EQ(text("Canvas/Crosshair/ReloadPrompt"), "RELOADING");
  RunFrames(static_cast<int>(gun().reloadTime * 60) + 5);
  EXPECT_EQ(text("Canvas/Crosshair/AmmoText"), full);
  EXPECT_FALSE(shown("Canvas/Crosshair/ReloadPrompt"));
}

TEST_F(CombatHudTest, TheHealthNumberShowsTheHitPointsLeftRoundedUp) {
  StartMission(0);
  EXPECT_EQ(text("Canvas/Crosshair/HealthText"), "100");
  HurtPlayer(35);
  RunFrames(1);
  EXPECT_EQ(text("Canvas/Crosshair/HealthText"), "65");
  HurtPlayer(63.5f);
  RunFrames(1);
  EXPECT_EQ(text("Canvas/Crosshair/HealthText"), "2") << "1.5 left";
}

TEST_F(CombatHudTest, AHitFlashesTheEdgeAndMarksTheShootersSide) {
  StartMission(0);
  RunFrames(2);
  ASSERT_FALSE(image("Canvas/Crosshair/HitFlash").isActiveAndEnabled());
  ASSERT_FALSE(image("Canvas/Crosshair/HitDirection").isActiveAndEnabled());

  for (const float side : {6.0f, -6.0f}) {
    SCOPED_TRACE(side);
    HitFromTheSide(side);
    EXPECT_TRUE(image("Canvas/Crosshair/HitFlash").isActiveAndEnabled());
    ASSERT_TRUE(image("Canvas/Crosshair/HitDirection").isActiveAndEnabled());
    const auto& feedback = *runtime().Find("Canvas/Crosshair/HitFeedback")->GetComponent<fps::PlayerHitFeedback>();
    EXPECT_NEAR(feedback.markAngle, side > 0 ? 90 : -90, 3);
    // The mark's tip is on that side of the centre.
    for (const engine::ImageStroke& stroke : image("Canvas/Crosshair/HitDirection").strokes) {
      EXPECT_GT(stroke.to.x * side, 0.5f);
    }
  }
  RunFrames(120);
  EXPECT_FALSE(image("Canvas/Crosshair/HitFlash").isActiveAndEnabled()) << "the flash fades";
  EXPECT_FALSE(image("Canvas/Crosshair/HitDirection").isActiveAndEnabled());

  // A fall has no shooter: a flash, no mark.
  HurtPlayer(5);
  RunFrames(1);
  EXPECT_TRUE(image("Canvas/Crosshair/HitFlash").isActiveAndEnabled());
  EXPECT_FALSE(image("Canvas/Crosshair/HitDirection").isActiveAndEnabled());
}

TEST_F(CombatHudTest, TheKnifeShowsNoRounds) {
  StartMission(0);
  RunFrames(1);
  ASSERT_TRUE(gun().isMelee);
  EXPECT_EQ(text("Canvas/Crosshair/AmmoText"), "");
  EXPECT_FALSE(shown("Canvas/Crosshair/ReloadPrompt"));
}

TEST_F(CombatHudTest, AConfirmedKillShowsPlusOneBesideTheCounterForAMoment) {
  StartMission(0);
  RunFrames(2);
  EXPECT_FALSE(labelShown("Canvas/Crosshair/KillConfirm"));
  fps::CombatEvent kill;
  kill.kind = fps::CombatEventKind::kKillConfirmed;
  fps::AnnounceCombat(runtime(), kill);
  RunFrames(1);
  EXPECT_TRUE(labelShown("Canvas/Crosshair/KillConfirm"));
  EXPECT_EQ(text("Canvas/Crosshair/KillConfirm"), "+1");
  RunFrames(120);
  EXPECT_FALSE(labelShown("Canvas/Crosshair/KillConfirm"));
}

TEST_F(CombatHudTest, TheCrosshairGapWidensWithTheSpreadAndNarrowsWhenAiming) {
  StartWithRifle();
  RunFrames(2);
  const auto& crosshair = *runtime().Find("Canvas/Crosshair/Reticle")->GetComponent<fps::Crosshair>();
  const float hip = crosshair.gap;
  EXPECT_NEAR(hip, std::max(crosshair.minimumGap, fps::Crosshair::PixelsForAngle(gun().hipSpread, 60)), 0.01f);
  touch::Input(runtime()).SetButton(touch::Button::Aim, true);
  RunFrames(30);
  ASSERT_TRUE(player().aiming);
  EXPECT_LT(crosshair.gap, hip);
  EXPECT_GE(crosshair.gap, crosshair.minimumGap) << "the centre stays clear";
  // Every tick starts outside the gap.
  for (const engine::ImageStroke& tick : image("Canvas/Crosshair/Reticle").strokes) {
    EXPECT_GT(std::hypot(tick.from.x, tick.from.y) * 60, crosshair.minimumGap - 0.01f);
  }
}

struct FailCase {
  const char* name;
  int way;  // 0 countdown, 1 player death, 2 levelFail
  const char* words;
};

class FailCauseTest : public CombatHudTest, public testing::WithParamInterface<FailCase> {};

TEST_P(FailCauseTest, TheFailPanelSaysHowTheLevelWasLost) {
  StartMission(0, 0.25f);
  switch (GetParam().way) {
    case 0: RunFrames(250, 0.25f); break;  // 60 s run out
    case 1: HurtPlayer(500); break;
    default: controller().levelFail(); break;
  }
  RunFrames(10, 0.25f);
  ASSERT_TRUE(shown("Canvas/FailPanel"));
  EXPECT_EQ(labelShown("Canvas/FailPanel/FailCause"), std::string(GetParam().words) != "");
  if (*GetParam().words) {
    EXPECT_EQ(text("Canvas/FailPanel/FailCause"), GetParam().words);
  }
  EXPECT_FALSE(shown("Canvas/FailPanel/FailedReason")) << "the innocent's reason keeps its own rule";
}

INSTANTIATE_TEST_SUITE_P(Ways, FailCauseTest,
                         testing::Values(FailCase{"Countdown", 0, "TIME'S UP"}, FailCase{"PlayerDeath", 1, "SHOT DOWN"},
                                         FailCase{"LevelFail", 2, ""}),
                         [](const testing::TestParamInfo<FailCase>& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace gametest
