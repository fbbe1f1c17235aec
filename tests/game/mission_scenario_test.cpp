// Whole missions on the real gameplay scene, fought with the player's own gun: the player puts
// itself in view of each soldier of level 0 in turn, aims with the look axes and fires with the
// fire button until the kill target is reached, and the win pays and moves the progress as the
// level controller's rules say; and a player who stands in the open in front of level 1's
// soldiers and never fires is shot dead, and the fail panel opens with nothing paid.
//
// The soldiers are left exactly as the scene sets them. The test only places the player (a
// spot with a clear line to the soldier, a fixed distance away) and aims at the soldier's chest,
// so it does not hang on how far, how well or how hard the soldiers shoot.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/physics/physics_service.h"
#include "platform/fps/gun_fire.h"
#include "platform/fps/hit_marker.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"

namespace {

using engine::Vec3;
using gametest::MissionTest;

constexpr float kDegrees = 57.29578f;
// The slot of the rifle, the store's first gun, as the gun store saves it.
constexpr int kRifleSlot = 2;
// Chest height over a soldier's feet: under the head-shot line, inside the capsule.
constexpr float kChest = 1.1f;
constexpr float kEyes = 1.6f;

class MissionScenarioTest : public MissionTest {
 protected:
  touch::TouchInput& input() { return touch::Input(runtime()); }
  engine::Transform& camera() { return runtime().MainCameraObject()->transform(); }
  fps::GunFire& gun() { return *runtime().Find("CameraPivot/Main Camera/Weapon")->GetComponent<fps::GunFire>(); }
  fps::WeaponBehavior& held() {
    return *runtime().Find("CameraPivot/Main Camera/Weapon")->GetComponent<fps::WeaponSet>()->CurrentWeapon();
  }
  fps::HitMarker& hitMarker() {
    return *runtime().Find("Canvas/Crosshair/HitMarker")->GetComponent<fps::HitMarker>();
  }
  engine::PhysicsService& physics() { return *runtime().service<engine::PhysicsService>(); }

  // The soldiers of the active layout, found as the level designer tags them.
  std::vector<engine::SceneObject*> SoldiersOf(int level) {
    const engine::SceneObject& layout = *controller().Levels.at(static_cast<size_t>(level));
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* enemy : runtime().FindAllWithTag("Enemy")) {
      if (enemy->transform().IsChildOf(layout.transform())) found.push_back(enemy);
    }
    return found;
  }
  static bool Dead(engine::SceneObject& soldier) { return soldier.GetComponent<soldiers::EnemySoldier>()->isDead(); }
  static Vec3 Chest(engine::SceneObject& soldier) { return soldier.transform().position() + Vec3{0, kChest, 0}; }

  // True when a bullet from `from` towards the soldier's chest meets the soldier first.
  bool ClearShot(const Vec3& from, engine::SceneObject& soldier) {
    const Vec3 to = Chest(soldier) - from;
    for (const engine::PhysicsHit& hit : physics().RaycastAll(from, engine::Normalized(to), glm::length(to) + 1,
                                                              gun().shotMask)) {
      if (!hit.object || hit.object->transform().IsChildOf(Object("Player").transform())) continue;
      return hit.object->transform().IsChildOf(soldier.transform());
    }
    return false;
  }
  // True when the spot is bare floor: a ray from above meets the ground first, not a prop.
  bool OnBareFloor(const Vec3& spot) {
    const auto hit = physics().Raycast(spot + Vec3{0, 6, 0}, Vec3{0, -1, 0}, 7, 1);
    return hit && std::abs(hit->point.y - spot.y) < 0.05f;
  }
  // Puts the player `distance` m from the soldier on bare floor with a clear line from its eyes
  // to the soldier's chest; the side the soldier faces (towards the spawn, -z) is tried first.
  // False when no spot round the soldier has one.
  bool PlaceInViewOf(engine::SceneObject& soldier, float distance) {
    const Vec3 feet = soldier.transform().position();
    for (int step = 0; step < 16; ++step) {
      // 0, +22.5, -22.5, +45, ... degrees off -z.
      const float off = static_cast<float>((step + 1) / 2) * 22.5f * (step % 2 == 1 ? 1.0f : -1.0f);
      const Vec3 spot{feet.x - distance * std::sin(off / kDegrees), 0, feet.z - distance * std::cos(off / kDegrees)};
      if (!OnBareFloor(spot) || !ClearShot(spot + Vec3{0, kEyes, 0}, soldier)) continue;
      Object("Player").transform().SetPosition(spot);
      RunFrames(2);
      return true;
    }
    return false;
  }
  // One frame's turn of the view, with the look axes, towards the point.
  void TurnTowards(const Vec3& point) {
    auto& look = *runtime().Find("CameraPivot")->GetComponent<fps::MouseLook>();
    const Vec3 want = engine::Normalized(point - camera().position());
    const Vec3 have = camera().forward();
    const float turn = engine::DeltaAngle(std::atan2(have.x, have.z) * kDegrees, std::atan2(want.x, want.z) * kDegrees);
    const float tilt = (std::asin(want.y) - std::asin(have.y)) * kDegrees;
    input().FeedAxis(touch::Axis::MouseX, turn / look.sensitivity);
    input().FeedAxis(touch::Axis::MouseY, tilt / look.sensitivity);
  }
  bool markerSeen = false;  // the HUD's hit marker showed while shooting

  float AimError(const Vec3& point) { return engine::Angle(camera().forward(), point - camera().position()); }

  // Aims at the soldier's chest down the sights and holds the trigger while on target, until
  // the soldier is dead or `frames` have passed. Re-aims every frame: the soldier moves, the
  // gun kicks.
  void ShootDead(engine::SceneObject& soldier, int frames) {
    input().SetButton(touch::Button::Aim, true);
    for (int frame = 0; frame < frames && !Dead(soldier) && !player().dead(); ++frame) {
      TurnTowards(Chest(soldier));
      input().SetButton(touch::Button::Fire, AimError(Chest(soldier)) < 1.5f);
      RunFrames(1);
      markerSeen = markerSeen || hitMarker().showing();
    }
    input().SetButton(touch::Button::Fire, false);
    input().SetButton(touch::Button::Aim, false);
    RunFrames(1);
  }
};

struct ProgressCase {
  int levelInfoBefore;
  int levelInfoAfter;
};

class LevelZeroWinTest : public MissionScenarioTest, public testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelZeroWinTest, ShootingTheSoldiersWinsPaysAndMovesTheProgress) {
  runtime().keys().SetInt(game::keys::kGameCurrency, 150);
  runtime().keys().SetInt(game::keys::kLevelInfo, GetParam().levelInfoBefore);
  runtime().keys().SetInt(game::keys::kCurrentGunIndex, kRifleSlot);
  StartMission(0);
  const std::vector<engine::SceneObject*> soldiers = SoldiersOf(0);
  const int target = 2;  // level 0's kill target
  ASSERT_GE(soldiers.size(), static_cast<size_t>(target));
  EXPECT_EQ(text("Canvas/KillCounter"), "0/2");

  for (engine::SceneObject* soldier : soldiers) {
    if (kills() >= target) break;
    // Shot at from a fixed distance; a soldier that walked behind something is found again.
    for (int attempt = 0; attempt < 4 && !Dead(*soldier); ++attempt) {
      ASSERT_TRUE(PlaceInViewOf(*soldier, 8)) << soldier->path() << ": no clear spot 8 m from it";
      ShootDead(*soldier, 180);
    }
    ASSERT_TRUE(Dead(*soldier)) << soldier->path() << " survived the player's fire";
    ASSERT_FALSE(player().dead()) << "the soldiers won the fight";
  }
  EXPECT_EQ(kills(), target);
  EXPECT_GT(gun().hits, 0);
  EXPECT_GT(held().shotsFired, 0);
  // Every kill was the gun's: each soldier took more than one bullet of the rifle's 30 points.
  EXPECT_GE(gun().hits, target * 2);
  EXPECT_TRUE(markerSeen) << "the HUD showed no hit marker";

  ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel", 60 * 3));
  EXPECT_TRUE(controller().isFinishedLevel);
  EXPECT_FALSE(shown("Canvas/FailPanel"));
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  EXPECT_EQ(key(game::keys::kGameCurrency), 150 + 300);
  EXPECT_EQ(key(game::keys::kLevelInfo), GetParam().levelInfoAfter);
  // The time scale falls to 0 behind the panel, and nothing is paid twice.
  RunFrames(60);
  EXPECT_EQ(timeScale(), 0);
  EXPECT_EQ(key(game::keys::kGameCurrency), 150 + 300);
}

// A first win opens level 1; a win of level 0 when later levels are open leaves the counter.
INSTANTIATE_TEST_SUITE_P(Progress, LevelZeroWinTest,
                         testing::Values(ProgressCase{0, 1}, ProgressCase{4, 4}));

TEST_F(MissionScenarioTest, SoldiersShootAPlayerWhoNeverFiresDeadAndTheFailPanelOpens) {
  runtime().keys().SetInt(game::keys::kGameCurrency, 150);
  runtime().keys().SetInt(game::keys::kLevelInfo, 1);
  runtime().keys().SetInt(game::keys::kCurrentGunIndex, kRifleSlot);
  StartMission(1);
  const std::vector<engine::SceneObject*> soldiers = SoldiersOf(1);
  ASSERT_FALSE(soldiers.empty());
  const float timeLimit = controller().timeLeft();

  // Standing in the open 10 m in front of a soldier; when nothing has hurt the player for a
  // few seconds (the soldier walked off, or lost it), it steps out in front of the next one.
  const int frames = static_cast<int>(60 * (timeLimit - 5));
  size_t next = 0;
  float lastHealth = player().hitPoints;
  int quiet = 0;
  for (int frame = 0; frame < frames && !player().dead(); ++frame) {
    if (player().hitPoints < lastHealth) quiet = 60 * 4;
    lastHealth = player().hitPoints;
    if (--quiet <= 0) {
      quiet = 60 * 4;
      for (size_t tried = 0; tried < soldiers.size(); ++tried) {
        if (PlaceInViewOf(*soldiers[next++ % soldiers.size()], 10)) break;
      }
    }
    RunFrames(1);
  }
  const bool died = player().dead();
  ASSERT_TRUE(died) << "the player stood " << timeLimit - 5 << " s in front of the soldiers and lived";
  EXPECT_GT(controller().timeLeft(), 0) << "the countdown ran out first";
  EXPECT_EQ(held().shotsFired, 0);
  EXPECT_EQ(kills(), 0);
  // Shot by a soldier of the level, not hurt by the world.
  const engine::SceneObject* attacker = player().lastHit().attacker.get();
  ASSERT_NE(attacker, nullptr);
  EXPECT_TRUE(attacker->CompareTag("Enemy")) << attacker->path();

  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel", 60 * 3));
  EXPECT_TRUE(logs().Contains("Level Failed"));
  EXPECT_FALSE(shown("Canvas/SuccessPanel"));
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  RunFrames(60);
  EXPECT_EQ(timeScale(), 0);
  EXPECT_EQ(key(game::keys::kGameCurrency), 150);
  EXPECT_EQ(key(game::keys::kLevelInfo), 1);
}

}  // namespace
