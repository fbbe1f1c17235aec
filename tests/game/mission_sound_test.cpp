// The real mission, heard: every gun of the weapon table and the soldiers play their fire sound at
// their muzzle on each shot, and the player's steps sound on the floor.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/combat_sounds.h"
#include "game/footsteps.h"
#include "game/sound_library.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/step_events.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"
#include "tests/support/combat_log.h"

namespace {

using engine::Vec3;
using Kind = fps::CombatEventKind;

class MissionSoundTest : public gametest::MissionTest {
 protected:
  void SetUp() override {
    config_.libraryContentDir = testsupport::LibraryContentDir();
    MissionTest::SetUp();
    StartMission(0);
  }
  touch::TouchInput& input() { return touch::Input(runtime()); }
  fps::WeaponSet& weapons() { return Get<fps::WeaponSet>("CameraPivot/Main Camera/Weapon"); }
  std::string ClipOf(std::string_view slot) { return game::CombatSounds::active->library().Clip(slot)->Name(); }

  // The plays of `clip` that started at `at`, fully positional.
  int PlaysAt(const std::string& clip, const Vec3& at) {
    int found = 0;
    for (const engine::SilentPlayRecord& play : audio().Played()) {
      if (play.clipName == clip && engine::Distance(play.position, at) < 1e-4f && play.spatialBlend == 1.0f) ++found;
    }
    return found;
  }
};

TEST_F(MissionSoundTest, EveryGunOfTheWeaponTablePlaysItsFireSoundAtItsMuzzleOnEachShot) {
  // Level 0's soldiers stand within earshot of the spawn and fire the same rifle sound back.
  StandDownSoldiers();
  fps::WeaponSet& set = weapons();
  ASSERT_EQ(set.weaponOrder.size(), 9u);
  for (size_t slot = 0; slot < set.weaponOrder.size(); ++slot) {
    fps::WeaponBehavior* gun = set.weaponOrder[slot].get();
    ASSERT_NE(gun, nullptr);
    const std::string name = gun->object().name();
    SCOPED_TRACE(name);
    gun->haveWeapon = true;
    ASSERT_TRUE(set.SelectSlot(static_cast<int>(slot)));
    RunFrames(60);  // past the gun's ready time
    testsupport::CombatLog log;
    audio().ClearPlayed();
    for (int pull = 0; pull < 3; ++pull) {
      input().SetButton(touch::Button::Fire, true);
      RunFrames(2);
      input().SetButton(touch::Button::Fire, false);
      RunFrames(40);
    }
    int shots = 0;
    const std::string clip = ClipOf(game::SoundsOfWeapon(name).fire);
    for (const fps::CombatEvent& shot : log.Of(Kind::kShot)) {
      if (shot.shooter != fps::Shooter::kPlayer) continue;
      ++shots;
      EXPECT_EQ(shot.weapon, gun);
      EXPECT_GE(PlaysAt(clip, shot.position), 1) << "shot " << shots;
    }
    EXPECT_GE(shots, 2) << "the gun fired";
    // One play per shot, none for anything else.
    int plays = 0;
    for (const engine::SilentPlayRecord& play : audio().Played()) plays += play.clipName == clip;
    EXPECT_EQ(plays, shots);
  }
}

TEST_F(MissionSoundTest, ASoldierPlaysItsRifleAtItsMuzzleOnEachShot) {
  auto alive = livingSoldiers();
  ASSERT_FALSE(alive.empty());
  // The player stands in the open 15 m in front of a soldier, in its sight, and does not fire back.
  auto* physics = runtime().service<engine::PhysicsService>();
  bool placed = false;
  for (soldiers::EnemySoldier* soldier : alive) {
    const Vec3 feet = soldier->transform().position();
    const Vec3 facing = soldier->transform().forward();
    const float heading = std::atan2(facing.x, facing.z);
    for (float off : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f}) {
      const float a = heading + off * 3.14159265f / 180.0f;
      const Vec3 spot{feet.x + 15 * std::sin(a), 0, feet.z + 15 * std::cos(a)};
      const Vec3 eyes = spot + Vec3{0, 1.6f, 0};
      const Vec3 chest = feet + Vec3{0, 1.3f, 0};
      auto hit = physics->Linecast(eyes, chest, 1);  // level geometry in between?
      auto ground = physics->Raycast(spot + Vec3{0, 6, 0}, {0, -1, 0}, 7, 1);
      if (hit || !ground || std::abs(ground->point.y) > 0.05f) continue;
      Object("Player").transform().SetPosition(spot);
      placed = true;
      break;
    }
    if (placed) break;
  }
  ASSERT_TRUE(placed);
  testsupport::CombatLog log;
  audio().ClearPlayed();
  auto soldierShots = [&] {
    int n = 0;
    for (const fps::CombatEvent& e : log.Of(Kind::kShot)) n += e.shooter == fps::Shooter::kSoldier;
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return soldierShots() >= 3; }, 1200));
  const std::string rifle = ClipOf(game::SoundsOfWeapon(game::kSoldierWeapon).fire);
  const std::string distant = ClipOf(game::kDistantFire);
  const Vec3 ear = runtime().MainCameraObject()->transform().position();
  for (const fps::CombatEvent& shot : log.Of(Kind::kShot)) {
    if (shot.shooter != fps::Shooter::kSoldier) continue;
    const bool far = engine::Distance(shot.position, ear) > game::CombatSounds::active->distantRange;
    EXPECT_GE(PlaysAt(far ? distant : rifle, shot.position), 1);
  }
}

TEST_F(MissionSoundTest, ThePlayersStepsSoundOnTheFloorAtTheFeetAndSofterCrouched) {
  audio().ClearPlayed();
  // Where the player's feet were each frame: the soldiers' steps are elsewhere.
  std::vector<Vec3> feet;
  auto playersFeet = [&](const Vec3& at) {
    for (const Vec3& f : feet) {
      if (engine::Distance(f, at) < 1e-3f) return true;
    }
    return false;
  };
  auto steps = [&](float* volume) {
    int n = 0;
    for (const engine::SilentPlayRecord& play : audio().Played()) {
      if (play.clipName.rfind("step_", 0) != 0 || !playersFeet(play.position)) continue;
      ++n;
      if (volume) *volume = play.volume;
      // At the player's feet, on the level's bare floor.
      EXPECT_EQ(play.clipName.rfind("step_ground_", 0), 0u) << play.clipName;
    }
    return n;
  };
  for (int i = 0; i < 60; ++i) {
    RunFrames(1);
    feet.push_back(Object("Player").transform().position());
  }
  EXPECT_EQ(steps(nullptr), 0) << "standing still";
  auto walk = [&](int frames) {
    const Vec3 from = Object("Player").transform().position();
    for (int i = 0; i < frames; ++i) {
      input().FeedAxis(touch::Axis::MoveY, 1);
      RunFrames(1);
      feet.push_back(Object("Player").transform().position());
    }
    const Vec3 to = Object("Player").transform().position();
    return std::hypot(to.x - from.x, to.z - from.z);
  };
  const float walkedMetres = walk(120);
  float walkVolume = 0;
  const int walked = steps(&walkVolume);
  // One step a stride, the first soon after setting off.
  const float stride = Get<game::Footsteps>("Player").walkStride;
  ASSERT_GT(walkedMetres, 4.0f);
  EXPECT_NEAR(walked, walkedMetres / stride, 1.5f);

  audio().ClearPlayed();
  input().SetButton(touch::Button::Crouch, true);
  RunFrames(1);
  input().SetButton(touch::Button::Crouch, false);
  ASSERT_TRUE(Get<fps::WalkerStance>("Player").crouched);
  const float crouchedMetres = walk(120);
  float crouchVolume = 0;
  const int crouchSteps = steps(&crouchVolume);
  EXPECT_GE(crouchSteps, 1);
  EXPECT_LT(crouchSteps, walked) << "crouched, the player is slower: fewer steps in the same time";
  EXPECT_LT(crouchedMetres, walkedMetres);
  EXPECT_LT(crouchVolume, walkVolume);
}

}  // namespace

namespace {

std::vector<fps::StepEvent>& HeardSteps() {
  static std::vector<fps::StepEvent> steps;
  return steps;
}
void ListenForSteps(engine::Runtime&, const fps::StepEvent& step) { HeardSteps().push_back(step); }

TEST_F(MissionSoundTest, AWalkersStepsAreAnnouncedWhereTheySoundWithTheirVolumeAndReach) {
  HeardSteps().clear();
  fps::SubscribeSteps(&ListenForSteps);
  audio().ClearPlayed();
  for (int i = 0; i < 120; ++i) {
    input().FeedAxis(touch::Axis::MoveY, 1);
    RunFrames(1);
  }
  fps::UnsubscribeSteps(&ListenForSteps);
  int played = 0;
  for (const engine::SilentPlayRecord& play : audio().Played()) played += play.clipName.rfind("step_", 0) == 0;
  ASSERT_GT(played, 0);
  // The allies' steps are their own package's; the player's and the soldiers' are announced.
  ASSERT_FALSE(HeardSteps().empty());
  ASSERT_LE(static_cast<int>(HeardSteps().size()), played);
  int players = 0;
  for (const fps::StepEvent& step : HeardSteps()) {
    ASSERT_NE(step.walker, nullptr);
    const auto* footsteps = step.walker->GetComponent<game::Footsteps>();
    ASSERT_NE(footsteps, nullptr);
    EXPECT_EQ(step.reach, footsteps->maxDistance);
    bool sounded = false;
    for (const engine::SilentPlayRecord& play : audio().Played()) {
      sounded |= engine::Distance(play.position, step.feet) < 1e-4f && play.volume == step.volume;
    }
    EXPECT_TRUE(sounded) << "a step announced where none sounded, from " << step.walker->name();
    players += step.walker->tag() == "Player";
  }
  EXPECT_GT(players, 0) << "the walking player's own steps are among them";
}

TEST_F(MissionSoundTest, TheLevelsAmbienceBedLoopsUnderTheMission) {
  engine::AudioSource* bed = nullptr;
  for (auto* source : runtime().FindObjectsOfType<engine::AudioSource>()) {
    if (source->object().name() == "Ambience") bed = source;
  }
  ASSERT_NE(bed, nullptr) << "the active level has its bed";
  EXPECT_TRUE(bed->isPlaying());
  EXPECT_TRUE(bed->loop);
  EXPECT_EQ(bed->clip.path.rfind("sounds/library/ambience_", 0), 0u) << bed->clip.path;
  EXPECT_LT(bed->volume, 0.5f) << "under the fight";
  EXPECT_FALSE(game::CombatSounds::active->library().Generated(
      std::filesystem::path(bed->clip.path).stem().string()));
  // Only the active level's bed sounds (the other levels' objects are inactive, so not found).
  int beds = 0;
  for (auto* source : runtime().FindObjectsOfType<engine::AudioSource>()) beds += source->object().name() == "Ambience";
  EXPECT_EQ(beds, 1);
  int sounding = 0;
  for (const engine::SilentPlayRecord& play : audio().Played()) sounding += play.clipName.rfind("ambience_", 0) == 0;
  EXPECT_EQ(sounding, 1) << "one bed started";
}

}  // namespace
