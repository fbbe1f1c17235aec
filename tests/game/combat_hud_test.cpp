// The HUD's view of the fight on the real gameplay scene: the rounds left after shots and a
// reload, the reload prompt, the health number after a hit, the side the hit mark points to, the
// "+1" after a kill, and the fail panel's line for each way a level is lost.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/animation/reactions.h"
#include "platform/engine/render/effect_layer.h"
#include "platform/engine/render/render_components.h"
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

TEST_F(CombatHudTest, PressesGoThroughTheFlashAndTheCrosshairToTheButtonsBelow) {
  StartWithRifle();
  RunFrames(2);
  HitFromTheSide(6);
  ASSERT_TRUE(image("Canvas/Crosshair/HitFlash").isActiveAndEnabled());
  const engine::Vec2 screen{1280, 720};
  for (const char* path : {"Canvas/Crosshair/PauseButton", "Canvas/WatchVideoButton"}) {
    const auto r = runtime().Find(path)->GetComponent<engine::UiRect>()->ScreenRect(screen);
    EXPECT_EQ(engine::ui::ButtonAt(runtime(), (r.min + r.max) * 0.5f, screen),
              runtime().Find(path)->GetComponent<engine::Button>())
        << path;
  }
  // The middle of the view is no button, crosshair or not.
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), screen * 0.5f, screen), nullptr);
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

struct ScreenShape {
  const char* name;
  engine::Vec2 size;
};

TEST_F(CombatHudTest, TheNewHudSitsInsideTheScreenWithMarginsAt16By9And19Point5By9) {
  StartWithRifle();
  RunFrames(2);
  const char* const placed[] = {"Canvas/Crosshair/AmmoText", "Canvas/Crosshair/HealthText",
                                "Canvas/Crosshair/KillConfirm", "Canvas/Crosshair/Reticle",
                                "Canvas/HealthBar",             "Canvas/HealthBarBack",
                                "Canvas/Minimap"};
  for (const ScreenShape& screen : {ScreenShape{"16:9", {1280, 720}}, ScreenShape{"19.5:9", {2340, 1080}}}) {
    const float margin = 8 * screen.size.y / 720;
    for (const char* path : placed) {
      SCOPED_TRACE(std::string(screen.name) + " " + path);
      const auto r = runtime().Find(path)->GetComponent<engine::UiRect>()->ScreenRect(screen.size);
      EXPECT_GE(r.min.x, margin);
      EXPECT_GE(r.min.y, margin);
      EXPECT_LE(r.max.x, screen.size.x - margin);
      EXPECT_LE(r.max.y, screen.size.y - margin);
    }
    // The rounds sit low on the right, the number beside the bar.
    const auto ammo = runtime().Find("Canvas/Crosshair/AmmoText")->GetComponent<engine::UiRect>()->ScreenRect(screen.size);
    EXPECT_GT(ammo.min.x, screen.size.x * 0.6f);
    EXPECT_GT(ammo.min.y, screen.size.y * 0.7f);
    const auto bar = runtime().Find("Canvas/HealthBar")->GetComponent<engine::UiRect>()->ScreenRect(screen.size);
    const auto number = runtime().Find("Canvas/Crosshair/HealthText")->GetComponent<engine::UiRect>()->ScreenRect(screen.size);
    EXPECT_GT(number.min.x, bar.max.x);
    EXPECT_LT(number.min.x, bar.max.x + 40 * screen.size.y / 720);
    EXPECT_LT(std::abs((number.min.y + number.max.y) - (bar.min.y + bar.max.y)), 2.0f) << "level with the bar";
  }
}

// ---- Shots you can see, on the real scene --------------------------------------------------------

// Every field of every component of the object and its children that is not only drawn (the
// figure and its reactions), and where each object stands: what the game plays with.
nlohmann::json GameFields(const engine::SceneObject& object) {
  nlohmann::json fields = nlohmann::json::object();
  std::vector<const engine::SceneObject*> pending{&object};
  while (!pending.empty()) {
    const engine::SceneObject* at = pending.back();
    pending.pop_back();
    const engine::Transform& t = at->transform();
    fields[at->path()]["position"] = {t.position().x, t.position().y, t.position().z};
    fields[at->path()]["rotation"] = {t.rotation().w, t.rotation().x, t.rotation().y, t.rotation().z};
    for (const auto& component : at->components()) {
      const engine::TypeInfo* type = component->typeInfo();
      if (!type || type->name == "PosedFigure" || type->name == "Reactions") continue;
      for (const engine::FieldInfo& field : type->fields) fields[at->path()][type->name][field.name] = field.read(*component);
    }
    for (const engine::Transform* child : t.children()) pending.push_back(&child->object());
  }
  return fields;
}

TEST_F(CombatHudTest, ARifleShotFlashesAtItsMuzzleAndLeavesATracerToAMarkWhereItHit) {
  runtime().keys().SetInt(game::keys::kCurrentGunIndex, 2);
  StartMission(1);  // a wall stands ahead of the spawn
  RunFrames(60);
  Press(touch::Button::Fire);
  const auto& layer = *runtime().Find("ShotEffects")->GetComponent<engine::EffectLayer>();
  // Read after the shot's frame: the view model's kick has since moved the muzzle a few
  // centimetres, so the effects are held to within 8 cm of it.
  const engine::Vec3 muzzle = runtime().Find("CameraPivot/Main Camera/Weapon/Rifle/Model/Muzzle")->transform().position();
  constexpr float kNearMuzzle = 0.08f;
  ASSERT_FALSE(layer.lights.empty()) << "the flash's light";
  EXPECT_LT(engine::Distance(layer.lights.back().position, muzzle), kNearMuzzle);
  const engine::Effect* tracer = nullptr;
  bool flash = false;
  for (const engine::Effect& e : layer.effects) {
    if (e.shape == engine::EffectShape::kStreak) tracer = &e;
    flash |= e.shape == engine::EffectShape::kGlow && engine::Distance(e.position, muzzle) < kNearMuzzle;
  }
  EXPECT_TRUE(flash);
  ASSERT_NE(tracer, nullptr);
  EXPECT_LT(engine::Distance(tracer->position, muzzle), kNearMuzzle);
  ASSERT_EQ(layer.marks.size(), 1u) << "the bullet met the wall";
  EXPECT_EQ(layer.marks[0].position, tracer->end);
  // The mark is where the aim met the wall, within the gun's spread.
  const engine::Transform& eyes = view();
  EXPECT_LT(engine::Angle(eyes.forward(), layer.marks[0].position - eyes.position()), gun().hipSpread + 0.5f);
}

TEST_F(CombatHudTest, AHitSoldierFlinchesAndADeadOneFallsOverHalfASecondAndNoGameFieldChanges) {
  StartMission(0);
  RunFrames(2);
  soldiers::EnemySoldier& soldier = *livingSoldiers().at(0);
  auto& figure = *soldier.GetComponent<engine::PosedFigure>();
  const nlohmann::json before = GameFields(soldier.object());

  // A bullet on him, as the player's gun announces it, with nothing dealt.
  fps::CombatEvent impact;
  impact.kind = fps::CombatEventKind::kImpact;
  impact.struck = &soldier.object();
  impact.position = soldier.transform().position() + engine::kUp;
  impact.flesh = true;
  fps::AnnounceCombat(runtime(), impact);
  EXPECT_EQ(GameFields(soldier.object()), before) << "the flinch is only drawn";
  RunFrames(6);
  EXPECT_GT(figure.Overlay().flinch, 0.3f);
  RunFrames(30);
  EXPECT_EQ(figure.Overlay().flinch, 0);

  // Killed: the game lays the body down at once; the drawing brings it down over 0.5 s.
  KillSoldiers(1);
  RunFrames(1);
  const nlohmann::json dead = GameFields(soldier.object());
  // The drawn head's height over the ground the soldier stood on.
  const float ground = figure.DrawnFrame()[3].y;
  auto drawnHead = [&] {
    const glm::mat4 head = figure.DrawnFrame() * figure.JointFrames()[engine::BoneIndex(engine::SoldierBone::Head)];
    return head[3].y - ground;
  };
  EXPECT_GT(drawnHead(), 1.4f) << "still upright as the fall starts";
  RunFrames(15);
  const float halfway = drawnHead();
  EXPECT_LT(halfway, 1.4f);
  EXPECT_GT(halfway, 0.5f);
  RunFrames(20);
  EXPECT_LT(drawnHead(), 0.4f) << "down after half a second";
  EXPECT_EQ(figure.ShownClip(), engine::SoldierClip::Death);
  EXPECT_EQ(GameFields(soldier.object()), dead) << "the fall is only drawn";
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
  // The line sits below the panel's title, clear of it.
  const engine::Vec2 screen{1280, 720};
  const auto title = runtime().Find("Canvas/FailPanel/Title")->GetComponent<engine::UiRect>()->ScreenRect(screen);
  const auto cause = runtime().Find("Canvas/FailPanel/FailCause")->GetComponent<engine::UiRect>()->ScreenRect(screen);
  const float titleTextBottom = (title.min.y + title.max.y) / 2 + 56 / 2.0f;
  EXPECT_GE((cause.min.y + cause.max.y) / 2 - 34 / 2.0f, titleTextBottom);
}

INSTANTIATE_TEST_SUITE_P(Ways, FailCauseTest,
                         testing::Values(FailCase{"Countdown", 0, "TIME'S UP"}, FailCase{"PlayerDeath", 1, "SHOT DOWN"},
                                         FailCase{"LevelFail", 2, ""}),
                         [](const testing::TestParamInfo<FailCase>& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace gametest
