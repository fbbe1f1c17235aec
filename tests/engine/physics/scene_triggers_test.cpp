// Trigger colliders in a real scene report the player's controller entering and leaving, once
// each, to the listeners on both objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/physics_scene.h"

namespace engine::physics_test {
namespace {

using Events = std::vector<std::string>;

// A 2 m water volume across the player's way (z in [4, 6]); the player walks +z at 3 m/s from
// z = 0 without gravity, 1 m up so nothing but the water is touched.
std::string Scene(const std::string& waterExtras = "") {
  return std::string(R"(
    {"name": "Water", "position": [0, 1, 5],
     "components": [{"type": "BoxCollider", "size": [4, 3, 2], "isTrigger": true, "isStatic": true},
                    {"type": "TriggerLog"})") +
         waterExtras + R"(]},
    {"name": "Player", "tag": "Player", "position": [0, 1, 0],
     "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8},
                    {"type": "GravityWalker", "walk": [0, 0, 3], "gravity": false},
                    {"type": "TriggerLog"}]})";
}

TEST_F(PhysicsSceneTest, WalkingThroughReportsEnterAndExitOnceEach) {
  StartObjects(Scene());
  auto& water = Get<TriggerLog>("Water");
  auto& player = Get<TriggerLog>("Player");

  ASSERT_TRUE(RunUntil([&] { return !water.events.empty(); }, 120));
  // Entered when the capsule's front (radius 0.4) reached the volume's near side at z = 4.
  EXPECT_NEAR(Object("Player").transform().position().z, 3.6f, 0.1f);
  RunUntil([&] { return Object("Player").transform().position().z > 10; }, 240);

  EXPECT_EQ(water.events, (Events{"enter:Player", "exit:Player"}));
  EXPECT_EQ(player.events, (Events{"enter:Water", "exit:Water"}));
  // The trigger blocked nothing: the player walked on at full speed.
  EXPECT_GT(Object("Player").transform().position().z, 10.0f);
}

TEST_F(PhysicsSceneTest, TeleportingInAndOutReportsBoth) {
  StartObjects(Scene());
  auto& walker = Get<GravityWalker>("Player");
  walker.walk = {0, 0, 0};
  auto& water = Get<TriggerLog>("Water");
  Object("Player").transform().SetPosition({0, 1, 5});
  RunFrames(3);
  Object("Player").transform().SetPosition({0, 1, -5});
  RunFrames(3);
  EXPECT_EQ(water.events, (Events{"enter:Player", "exit:Player"}));
}

TEST_F(PhysicsSceneTest, IgnoredPairAndDisabledListenerHearNothing) {
  StartObjects(Scene());
  ASSERT_TRUE(physics().IgnoreCollision(Get<BoxCollider>("Water"), Get<CharacterController>("Player")));
  Get<TriggerLog>("Player").SetEnabled(false);
  RunFrames(240);
  EXPECT_TRUE(Get<TriggerLog>("Water").events.empty());
  EXPECT_TRUE(Get<TriggerLog>("Player").events.empty());
}

TEST_F(PhysicsSceneTest, NoEventsWhileTimeStands) {
  StartObjects(Scene());
  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  Object("Player").transform().SetPosition({0, 1, 5});
  RunFrames(30);
  EXPECT_TRUE(Get<TriggerLog>("Water").events.empty());
  runtime().clock().SetTimeScale(1);
  RunFrames(2);
  EXPECT_EQ(Get<TriggerLog>("Water").events, (Events{"enter:Player"}));
}

}  // namespace
}  // namespace engine::physics_test
