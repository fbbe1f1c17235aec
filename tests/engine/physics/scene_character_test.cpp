// The character controller in a real scene: the object follows the capsule, and a position
// written by other code (a spawn marker) moves the capsule there and holds.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/engine/physics/physics_scene.h"
#include "tests/support/math_expect.h"

namespace engine::physics_test {
namespace {

// The player's transform stands at its feet: capsule 1.8 m tall, its centre 0.9 m up. It starts
// at rest on the floor at the origin.
std::string PlayerOn(const std::string& level, const std::string& player = R"("position": [0, 0, 0])") {
  return level + R"(,
    {"name": "Player", "tag": "Player", )" + player + R"(,
     "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                    {"type": "GravityWalker"}]})";
}

// Puts the player on a spawn marker from its own frame hook, as the level controller does.
class SpawnOnMarker final : public Component {
 public:
  Vec3 marker{0, 0, 0};
  int atFrame = 0;

 protected:
  void OnUpdate() override {
    if (--atFrame == 0) runtime().Find("Player")->transform().SetPosition(marker);
  }
};

struct SpawnCase {
  const char* name;
  Vec3 marker;
  Vec3 standsAt;              // after settling
  std::optional<float> fall;  // lands once after falling this far (m); otherwise no real fall
};

void PrintTo(const SpawnCase& c, std::ostream* out) { *out << c.name; }


class SpawnWrite : public PhysicsSceneTest, public ::testing::WithParamInterface<SpawnCase> {};

const SpawnCase kSpawnCases[] = {
    {"OnTheFloor", {10, 0, -4}, {10, 0, -4}, std::nullopt},
    {"AboveTheFloor", {-6, 1.5f, 3}, {-6, 0, 3}, 1.5f},
    // Sunk 5 cm into the floor: pushed up out of it, not through.
    {"IntoTheFloor", {2, -0.05f, 2}, {2, 0, 2}, std::nullopt},
};

TEST_P(SpawnWrite, StandsThereSixtyFramesLater) {
  const SpawnCase& c = GetParam();
  TypeRegistry::Instance().Register<SpawnOnMarker>("SpawnOnMarker");
  StartObjects(PlayerOn(kFloor));
  RunFrames(30);  // settled: grounded at the origin, the walker pressing down every frame
  ASSERT_TRUE(Get<CharacterController>("Player").isGrounded());

  auto* spawner = Object("Floor").AddComponent<SpawnOnMarker>();
  spawner->marker = c.marker;
  spawner->atFrame = 2;
  RunFrames(2);
  ASSERT_EQ(spawner->atFrame, 0);
  const int landingsBefore = Get<GravityWalker>("Player").landings;

  RunFrames(60);
  EXPECT_VEC_NEAR(Object("Player").transform().position(), c.standsAt, 0.03f);
  EXPECT_TRUE(Get<CharacterController>("Player").isGrounded());
  const auto& walker = Get<GravityWalker>("Player");
  if (c.fall) {
    EXPECT_EQ(walker.landings - landingsBefore, 1);
    EXPECT_NEAR(walker.lastFall, *c.fall, 0.05f);
  } else {
    EXPECT_LT(walker.lastFall, 0.1f);
  }
}

INSTANTIATE_TEST_SUITE_P(Scene, SpawnWrite, ::testing::ValuesIn(kSpawnCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PhysicsSceneTest, WriteUnderAMovedParentTeleportsOnlyWhenTheWorldPlaceChanges) {
  // The player under a rig object: moving the rig moves the player's world place, which is a
  // write like any other; standing still under it is not.
  StartObjects(PlayerOn(std::string(kFloor) + R"(, {"name": "Rig", "position": [1, 0, 1], "rotation": [0, 30, 0]})",
                        R"("position": [3, 0, 0])"));
  auto& player = Object("Player");
  player.transform().SetParent(&Object("Rig").transform());
  RunFrames(30);
  const Vec3 settled = player.transform().position();
  RunFrames(60);
  EXPECT_VEC_NEAR(player.transform().position(), settled, 1e-4f);
  Object("Rig").transform().SetPosition({6, 0, 1});
  RunFrames(60);
  const Vec3 carried = settled + Vec3{5, 0, 0};
  EXPECT_VEC_NEAR(player.transform().position(), carried, 0.03f);
}

// The player starts on a 1 m block (z in [-2, 2]); beyond it the floor, a 0.25 m step up onto a
// platform at z = 5 and a 2 m wall at z = 14 where the platform ends.
const char* kStepLevel = R"(
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40], "isStatic": true}]},
  {"name": "Block", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "size": [6, 1, 4], "isStatic": true}]},
  {"name": "Platform", "position": [0, 0.125, 9.5], "components": [{"type": "BoxCollider", "size": [6, 0.25, 9], "isStatic": true}]},
  {"name": "Wall", "position": [0, 1, 15], "components": [{"type": "BoxCollider", "size": [6, 2, 2], "isStatic": true}]})";

TEST_F(PhysicsSceneTest, ObjectFollowsTheCapsuleOffALedgeUpAStepAndAgainstAWall) {
  StartObjects(PlayerOn(kStepLevel, R"("position": [0, 1, 0])"));
  auto& walker = Get<GravityWalker>("Player");
  auto& transform = Object("Player").transform();
  auto& controller = Get<CharacterController>("Player");
  RunFrames(10);
  ASSERT_TRUE(controller.isGrounded());
  EXPECT_NEAR(transform.position().y, 1.0f, 0.03f);
  walker.walk = {0, 0, 2};

  // Off the block's edge down to the floor: one landing, reporting the whole 1 m drop.
  ASSERT_TRUE(RunUntil([&] { return transform.position().z > 4; }, 300));
  EXPECT_NEAR(transform.position().y, 0.0f, 0.03f);
  EXPECT_EQ(walker.landings, 1);
  EXPECT_NEAR(walker.lastFall, 1.0f, 0.1f);

  // Up the step without jumping, then blocked by the wall one radius short of its face.
  ASSERT_TRUE(RunUntil([&] { return transform.position().z > 6; }, 300));
  EXPECT_NEAR(transform.position().y, 0.25f, 0.03f) << "did not climb the step";
  RunFrames(300);
  EXPECT_NEAR(transform.position().z, 14.0f - 0.4f, 0.05f);
  EXPECT_NEAR(transform.position().y, 0.25f, 0.03f);
  EXPECT_TRUE(controller.collisionFlags() & kCollidedSides);
  EXPECT_NEAR(controller.velocity().z, 0.0f, 0.05f);
  EXPECT_EQ(walker.landings, 1);
}

TEST_F(PhysicsSceneTest, DisabledControllerNeitherMovesNorBlocks) {
  StartObjects(PlayerOn(kFloor));
  RunFrames(5);
  auto& controller = Get<CharacterController>("Player");
  controller.SetEnabled(false);
  const Vec3 before = Object("Player").transform().position();
  EXPECT_EQ(controller.Move({1, 0, 0}), kCollidedNone);
  EXPECT_VEC_NEAR(Object("Player").transform().position(), before, 1e-6f);
  EXPECT_FALSE(physics().Raycast({0, 1, -5}, kForward, 10).has_value());

  // Back on where the object has been put meanwhile.
  Object("Player").transform().SetPosition({4, 0, 0});
  controller.SetEnabled(true);
  const auto hit = physics().Raycast({4, 1, -5}, kForward, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, &controller);
}

}  // namespace
}  // namespace engine::physics_test
