// Level 4's patrolling hostile, the figure 15-20 m ahead of the spawn, shot as the player shoots:
// the rifle from the store, aimed down the sights with the look axes, one pull of the fire
// button per shot, through the real hit path (the gun's rays, the hit marker). He goes down to
// the number of rifle hits his hit points say, shows it, and a shot at his body afterwards is no
// hit: the marker no longer lights for a man already dead.

#include <gtest/gtest.h>

#include <cmath>

#include "npc/ai.h"
#include "npc/character_damage.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/gun_fire.h"
#include "platform/fps/hit_marker.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"

namespace {

using engine::Vec3;

constexpr float kDegrees = 57.29578f;
constexpr int kRifleSlot = 2;
constexpr float kChest = 1.1f;

class LevelFourPatroller : public gametest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    runtime().keys().SetInt(game::keys::kCurrentGunIndex, kRifleSlot);
    StartMission(4);
    RunFrames(2);
  }
  touch::TouchInput& input() { return touch::Input(runtime()); }
  engine::Transform& camera() { return runtime().MainCameraObject()->transform(); }
  engine::SceneObject& weapon() { return *runtime().Find("CameraPivot/Main Camera/Weapon"); }
  fps::GunFire& gun() { return *weapon().GetComponent<fps::GunFire>(); }
  fps::WeaponBehavior& held() { return *weapon().GetComponent<fps::WeaponSet>()->CurrentWeapon(); }
  engine::SceneObject& patroller() { return Object("Levels/Level04/Patroller1"); }
  npc::CharacterDamage& body() { return *patroller().GetComponent<npc::CharacterDamage>(); }
  Vec3 Chest() { return patroller().transform().position() + Vec3{0, kChest, 0}; }
  float AimError() { return engine::Angle(camera().forward(), Chest() - camera().position()); }

  void TurnTowards(const Vec3& point) {
    auto& look = *runtime().Find("CameraPivot")->GetComponent<fps::MouseLook>();
    const Vec3 want = engine::Normalized(point - camera().position());
    const Vec3 have = camera().forward();
    const float turn = engine::DeltaAngle(std::atan2(have.x, have.z) * kDegrees, std::atan2(want.x, want.z) * kDegrees);
    const float tilt = (std::asin(want.y) - std::asin(have.y)) * kDegrees;
    input().FeedAxis(touch::Axis::MouseX, turn / look.sensitivity);
    input().FeedAxis(touch::Axis::MouseY, tilt / look.sensitivity);
  }
  // Aims at his chest until on target, then pulls the trigger once and lets the shot land.
  void AimAndPull() {
    for (int frame = 0; frame < 120 && AimError() > 0.3f; ++frame) {
      TurnTowards(Chest());
      RunFrames(1);
    }
    input().SetButton(touch::Button::Fire, true);
    RunFrames(1);
    input().SetButton(touch::Button::Fire, false);
    RunFrames(8);  // the fire rate's beat and the gun's kick settle
  }
};

TEST_F(LevelFourPatroller, DiesToTheRifleHitsHisHitPointsSayAndAfterwardsNoShotIsAHit) {
  ASSERT_EQ(held().object().name(), "Rifle");
  const float damage = held().damage;
  const int needed = static_cast<int>(std::ceil(body().hitPoints / damage));
  ASSERT_EQ(needed, 4) << "100 hit points, 30 a rifle hit";

  input().SetButton(touch::Button::Aim, true);
  int shots = 0;
  while (!body().dead() && shots < 30 && !player().dead()) {
    AimAndPull();
    ++shots;
  }
  ASSERT_TRUE(body().dead()) << "still standing after " << gun().hits << " hits of " << shots << " shots";
  EXPECT_EQ(gun().hits, needed) << "every hit is his and counts";

  // He shows it: the figure lies dead, and a further shot at where he stood is no hit.
  RunFrames(2);
  auto& figure = *patroller().GetComponent<engine::PosedFigure>();
  EXPECT_EQ(figure.ShownState(), engine::FigureState::Dead);
  EXPECT_EQ(figure.ShownClip(), engine::SoldierClip::Death);
  RunFrames(60);
  // Lying once the fall is over: the drawn head near the ground he stood on.
  const glm::mat4 head = figure.DrawnFrame() * figure.JointFrames()[engine::BoneIndex(engine::SoldierBone::Head)];
  EXPECT_LT(head[3].y - figure.DrawnFrame()[3].y, 0.5f);
  const int hitsAtDeath = gun().hits;
  for (int i = 0; i < 5; ++i) AimAndPull();
  EXPECT_EQ(gun().hits, hitsAtDeath) << "shots into a dead body light the hit marker";
  EXPECT_FALSE(Object("Canvas/Crosshair/HitMarker").GetComponent<fps::HitMarker>()->showing());
}

}  // namespace
