// NPCs on the real gameplay scene, played as the player plays: walking with the movement stick,
// looking with the look axes and giving orders with the use button. An ally follows the
// walking player, is told to stay, to follow again and sent to a spot, and gets there; a
// hostile patroller sees the player, chases, shoots and hurts it, and goes back to its patrol
// once the player has hidden for 6 s. When a step fails the NPC's behaviour trace says where
// the run went wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "npc/ai.h"
#include "npc/npc_attack.h"
#include "npc/player_orders.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"

namespace {

using engine::Vec3;
using gametest::MissionTest;

class NpcScenarioTest : public MissionTest {
 protected:
  npc::AI& Npc(const std::string& path) { return *runtime().Find(path)->GetComponent<npc::AI>(); }
  touch::TouchInput& input() { return touch::Input(runtime()); }
  engine::Transform& camera() { return runtime().MainCameraObject()->transform(); }
  Vec3 playerPosition() { return runtime().Find("Player")->transform().position(); }
  npc::PlayerOrders& orders() { return *runtime().Find("Player")->GetComponent<npc::PlayerOrders>(); }

  // Turns the view with the look axes until the camera looks at `point`.
  void LookAt(const Vec3& point) {
    auto& look = *runtime().Find("CameraPivot")->GetComponent<fps::MouseLook>();
    for (int i = 0; i < 20; ++i) {
      const Vec3 to = point - camera().position();
      const float yaw = std::atan2(to.x, to.z) * 57.29578f;
      const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) * 57.29578f;
      const float turn = engine::DeltaAngle(look.yaw, yaw);
      const float tilt = pitch - look.pitch;
      if (std::abs(turn) < 0.2f && std::abs(tilt) < 0.2f) return;
      input().FeedAxis(touch::Axis::MouseX, turn / look.sensitivity);
      input().FeedAxis(touch::Axis::MouseY, tilt / look.sensitivity);
      RunFrames(1);
    }
  }
  void Use() {
    input().SetButton(touch::Button::Use, true);
    RunFrames(1);
    input().SetButton(touch::Button::Use, false);
    RunFrames(1);
  }
  void Walk(float stick, int frames) {
    input().FeedAxis(touch::Axis::MoveY, stick);
    RunFrames(frames);
    input().FeedAxis(touch::Axis::MoveY, 0);
  }
  static std::string Trace(const npc::AI& npc) { return "\n" + npc.object().name() + ":\n" + npc.trace().Describe(); }
  static bool Decided(const npc::AI& npc, const char* routine, const char* branch, float since = 0) {
    for (const npc::Decision& d : npc.trace().Decisions()) {
      if (d.time >= since && std::string(d.routine) == routine && std::string(d.branch) == branch) return true;
    }
    return false;
  }
};

TEST_F(NpcScenarioTest, AnAllyFollowsStaysFollowsAgainAndGoesWhereItIsSent) {
  StartMission(0);
  player().hitPoints = 100000;  // the level's soldiers shoot too
  npc::AI& ally = Npc("Levels/Level00/Ally1");
  RunFrames(60);
  ASSERT_TRUE(ally.followPlayer) << Trace(ally);

  // It follows the walking player.
  const Vec3 allyStart = ally.transform().position();
  float farthest = 0;
  for (int i = 0; i < 5; ++i) {
    Walk(1, 60);
    farthest = std::max(farthest, engine::Distance(ally.transform().position(), playerPosition()));
  }
  RunFrames(120);
  EXPECT_GT(engine::Distance(ally.transform().position(), allyStart), 10) << Trace(ally);
  EXPECT_LT(farthest, 12) << Trace(ally);
  EXPECT_LT(engine::Distance(ally.transform().position(), playerPosition()), 3.5f) << Trace(ally);

  // Stay: looked at and used.
  LookAt(ally.transform().position() + Vec3(0, 1.0f, 0));
  RunFrames(1);
  ASSERT_EQ(orders().lookedAt.get(), &ally) << "the use ray finds the ally";
  Use();
  EXPECT_FALSE(ally.followPlayer) << Trace(ally);
  const Vec3 stayedAt = ally.transform().position();
  Walk(-1, 90);  // backing away, still facing it
  RunFrames(60);
  EXPECT_LT(engine::Distance(ally.transform().position(), stayedAt), 0.6f) << Trace(ally);

  // Follow again, from close by.
  for (int i = 0; i < 60 && engine::Distance(playerPosition(), ally.transform().position()) > 2.0f; ++i) Walk(1, 3);
  LookAt(ally.transform().position() + Vec3(0, 1.0f, 0));
  RunFrames(1);
  Use();
  EXPECT_TRUE(ally.followPlayer) << Trace(ally);

  // Sent to a spot on the ground 9 m off to the side, away from the ally.
  const Vec3 away = engine::Normalized(Vec3(1, 0, 0));
  const Vec3 spot = playerPosition() + away * 9.0f;
  LookAt(spot);
  RunFrames(1);
  Use();
  ASSERT_TRUE(ally.orderedMove) << Trace(ally);
  EXPECT_LT(engine::Distance(ally.startPosition, spot), 0.5f);
  ASSERT_TRUE(RunUntil([&] { return engine::Distance(ally.transform().position(), ally.startPosition) < 2.5f; }, 600))
      << Trace(ally);
  RunFrames(60);
  EXPECT_LT(engine::Distance(ally.transform().position(), ally.startPosition), 2.6f) << "it stays there" << Trace(ally);
}

TEST_F(NpcScenarioTest, AHostilePatrollerChasesShootsAndGivesUpOnAPlayerHiddenForSixSeconds) {
  StartMission(4);
  player().hitPoints = 100000;
  // The layout's soldiers see the spawn too; the first hit must be the patroller's.
  StandDownSoldiers();
  npc::AI& patroller = Npc("Levels/Level04/Patroller1");
  // Every shot lands and the first one is not held back, so the first hit marks the moment it
  // last saw the player; its aim time and spread are tested on the attack component.
  auto& aim = *patroller.GetComponent<npc::NPCAttack>();
  aim.aimTime = 0;
  aim.spreadDegrees = 0;

  ASSERT_TRUE(RunUntil([&] { return player().hitPoints < 100000; }, 60 * 30)) << Trace(patroller);
  EXPECT_TRUE(Decided(patroller, "Patrol", "attack")) << Trace(patroller);
  EXPECT_TRUE(Decided(patroller, "AttackTarget", "chase")) << Trace(patroller);
  EXPECT_TRUE(Decided(patroller, "AttackTarget", "shoot")) << Trace(patroller);
  const auto& attack = *patroller.GetComponent<npc::NPCAttack>();
  EXPECT_GT(attack.lastFireTime, 0);

  // Into the bunker's far corner, where no NPC can follow or see.
  const Vec3 bunker = runtime().Find("Levels/Level04/Bunker1/South")->transform().position() + Vec3(1.8f, 0, 0.8f);
  runtime().Find("Player")->transform().SetPosition(bunker);
  const float hidden = static_cast<float>(runtime().clock().time());
  ASSERT_TRUE(RunUntil([&] { return Decided(patroller, "AttackTarget", "target lost", hidden); }, 60 * 20))
      << Trace(patroller);
  EXPECT_GE(static_cast<float>(runtime().clock().time()), hidden + 6 - 0.35f) << Trace(patroller);
  ASSERT_TRUE(RunUntil([&] { return Decided(patroller, "Patrol", "to waypoint", hidden + 6); }, 120)) << Trace(patroller);
  EXPECT_FALSE(patroller.target && patroller.targetVisible) << Trace(patroller);
}

TEST_F(NpcScenarioTest, TheShippedPlayersBodyIsHeardSeenAndAimedAtAndBlocksAnAllysLine) {
  runtime().keys().SetInt(game::keys::kCurrentGunIndex, 1);  // the pistol: the knife makes no noise
  StartMission(5);
  player().hitPoints = 100000;
  RunFrames(90);  // the NPCs have spawned and settled
  engine::SceneObject& body = *runtime().Find("Player");
  const auto& stance = *body.GetComponent<fps::WalkerStance>();
  ASSERT_TRUE(stance.bodyCapsule) << "the shipped player names no body capsule";
  EXPECT_FLOAT_EQ(stance.BodyHeight(), 1.8f);

  // The watcher and the ally stand still, out of their loops, on one line along +z with the
  // player between them: watcher, 10 m, player, 10 m, ally.
  npc::AI& watcher = Npc("Levels/Level05/Watcher1");
  npc::AI& ally = Npc("Levels/Level05/Ally1");
  const Vec3 at = watcher.transform().position();
  auto quiet = [](npc::AI& npc, const Vec3& position, float yaw) {
    npc.StopAllRoutines();
    npc.DropTarget(true);
    npc.heardPlayer = npc.heardTarget = npc.targetVisible = false;
    npc.GetComponent<engine::NavAgent>()->SetEnabled(false);
    npc.transform().SetPositionAndRotation(position, engine::Euler(0, yaw, 0));
  };
  quiet(watcher, at, 0);
  quiet(ally, at + Vec3(0, 0, 20), 180);
  body.transform().SetPosition(at + Vec3(0, 0, 10));
  RunFrames(1);

  // Heard: the player's gun fires.
  fps::WeaponBehavior* gun = watcher.PlayerWeaponsComponent ? watcher.PlayerWeaponsComponent->CurrentWeapon() : nullptr;
  ASSERT_NE(gun, nullptr);
  gun->shootStartTime = static_cast<float>(runtime().clock().time());
  watcher.CanSeeTarget();
  EXPECT_TRUE(watcher.heardPlayer) << "the watcher did not hear gunfire 10 m away";
  ASSERT_EQ(watcher.target.get(), &body);

  // Seen and aimed at the chest, a quarter of the body up, not the feet.
  watcher.CanSeeTarget();
  EXPECT_TRUE(watcher.targetVisible) << "the watcher does not see the player 10 m in front of it";
  EXPECT_NEAR(watcher.targetPos.y - body.transform().position().y, 0.45f, 1e-3f);

  // The ally, after the watcher, holds fire with the player in its line; off the line it sees.
  ally.TargetNpc(watcher);
  ally.CanSeeTarget();
  EXPECT_TRUE(ally.sightBlocked) << "the ally would shoot through the player";
  EXPECT_FALSE(ally.targetVisible);
  body.transform().SetPosition(at + Vec3(4, 0, 10));
  RunFrames(1);
  ally.CanSeeTarget();
  EXPECT_TRUE(ally.targetVisible) << "off the line the ally should see the watcher";
}

}  // namespace
