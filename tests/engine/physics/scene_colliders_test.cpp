// Collider components in real scenes: they follow their transforms, answer queries with their
// objects, and ignored pairs pass through each other.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_scene.h"
#include "tests/support/math_expect.h"

namespace engine::physics_test {
namespace {

// ---- Following the transform ---------------------------------------------------------------

struct MoveCase {
  const char* name;
  const char* objects;  // scene objects; the collider's object is "Crate" (maybe under "Cart")
  std::function<void(Runtime&)> change;
  std::optional<float> hitDistance;  // of a ray from the origin along +z, after the change
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }


class ColliderFollowsTransform : public PhysicsSceneTest, public ::testing::WithParamInterface<MoveCase> {};

// A 1 m crate centred 5 m ahead of the origin: the ray meets its near face at 4.5 m before any
// change.
const MoveCase kMoveCases[] = {
    {"RootMoved",
     R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})",
     [](Runtime& r) { r.Find("Crate")->transform().SetPosition({0, 0, 8}); }, 7.5f},
    {"MovedAside",
     R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})",
     [](Runtime& r) { r.Find("Crate")->transform().SetPosition({3, 0, 5}); }, std::nullopt},
    {"ParentMoved",
     R"({"name": "Cart", "position": [0, 0, 5],
         "children": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]})",
     [](Runtime& r) { r.Find("Cart")->transform().SetPosition({0, 0, 10}); }, 9.5f},
    // Stretched to 4 m along z: near face at 5 - 2.
    {"Scaled",
     R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})",
     [](Runtime& r) { r.Find("Crate")->transform().SetLocalScale({1, 1, 4}); }, 3.0f},
    // The shape sits 2 m ahead of its object; turned half round it sits 2 m behind, at z = 5.
    {"TurnedWithCenter",
     R"({"name": "Crate", "position": [0, 0, 7], "components": [{"type": "BoxCollider", "center": [0, 0, 2]}]})",
     [](Runtime& r) { r.Find("Crate")->transform().SetEulerAngles({0, 180, 0}); }, 4.5f},
    {"MovedToLayerOffMask",
     R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})",
     [](Runtime& r) { r.Find("Crate")->SetLayer(3); }, std::nullopt},
    // Static colliders are placed once; moving them is not followed.
    {"StaticNotFollowed",
     R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider", "isStatic": true}]})",
     [](Runtime& r) { r.Find("Crate")->transform().SetPosition({0, 0, 8}); }, 4.5f},
    {"DisabledThenMovedThenEnabled",
     R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider", "isStatic": true}]})",
     [](Runtime& r) {
       auto* box = r.Find("Crate")->GetComponent<BoxCollider>();
       box->SetEnabled(false);
       r.Find("Crate")->transform().SetPosition({0, 0, 12});
       box->SetEnabled(true);
     },
     11.5f},
    {"ObjectDeactivated",
     R"({"name": "Cart", "children": [{"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}]})",
     [](Runtime& r) { r.Find("Cart")->SetActive(false); }, std::nullopt},
};

TEST_P(ColliderFollowsTransform, NextQuerySeesTheChange) {
  const MoveCase& c = GetParam();
  StartObjects(c.objects);
  RunFrames(1);
  ASSERT_EQ(physics().RaycastAll({0, 0, 0}, kForward, 50, LayerBit(0)).size(), 1u);

  // No frame and no fixed step in between: the query itself brings the collider up to date.
  c.change(runtime());
  const auto hits = physics().RaycastAll({0, 0, 0}, kForward, 50, LayerBit(0));
  if (!c.hitDistance) {
    EXPECT_TRUE(hits.empty()) << "hit at " << hits[0].distance;
    return;
  }
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, *c.hitDistance, 1e-3f);
  EXPECT_EQ(hits[0].object->name(), "Crate");
}

INSTANTIATE_TEST_SUITE_P(Scene, ColliderFollowsTransform, ::testing::ValuesIn(kMoveCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PhysicsSceneTest, DestroyedColliderIsGoneAfterTheFrame) {
  StartObjects(R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})");
  runtime().Destroy(Object("Crate"));
  RunFrames(1);
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, kForward, 50).has_value());
}

// ---- What the queries return ---------------------------------------------------------------

// Three walls across the z axis on layers 0, 1 and 2, tagged by their place; wall faces nearest
// the origin at z = 2.5, 5.5 and 8.5.
const char* kLayeredWalls = R"(
  {"name": "Near", "tag": "Near", "layer": 0, "position": [0, 1, 3],
   "components": [{"type": "BoxCollider", "size": [4, 2, 1], "isStatic": true}]},
  {"name": "Middle", "tag": "Middle", "layer": 1, "position": [0, 1, 6],
   "components": [{"type": "BoxCollider", "size": [4, 2, 1], "isStatic": true}]},
  {"name": "Far", "tag": "Far", "layer": 2, "position": [0, 1, 9],
   "components": [{"type": "BoxCollider", "size": [4, 2, 1], "isStatic": true}]})";

TEST_F(PhysicsSceneTest, HitsNameTheirObjectsNearestFirst) {
  StartObjects(kLayeredWalls);
  const auto hits = physics().RaycastAll({0, 1, 0}, kForward, 20, LayerBit(0) | LayerBit(2));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_TRUE(hits[0].object->CompareTag("Near"));
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
  EXPECT_TRUE(hits[1].object->CompareTag("Far"));
  EXPECT_NEAR(hits[1].distance, 8.5f, 1e-3f);
  EXPECT_EQ(hits[1].collider, Object("Far").GetComponent<BoxCollider>());
  EXPECT_EQ(hits[1].transform, &Object("Far").transform());

  // A sphere of 0.3 m swept at the near wall touches it with its centre 0.3 m short of the face.
  const auto swept = physics().SphereCast({0, 1, 0}, 0.3f, kForward, 20, LayerBit(1));
  ASSERT_TRUE(swept.has_value());
  EXPECT_EQ(swept->object->name(), "Middle");
  EXPECT_NEAR(swept->distance, 5.2f, 1e-2f);

  // Lines: blocked through the walls, clear beside them (they end at x = 2).
  const auto blocked = physics().Linecast({0, 1, 0}, {0, 1, 20});
  ASSERT_TRUE(blocked.has_value());
  EXPECT_EQ(blocked->object->name(), "Near");
  EXPECT_FALSE(physics().Linecast({2.5f, 1, 0}, {2.5f, 1, 20}).has_value());
}

// ---- Ignored pairs -------------------------------------------------------------------------

// An NPC body (capsule) behind a glass pane, with a wall further on.
const char* kBodyBehindGlass = R"(
  {"name": "Body", "position": [0, 1, 0], "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}]},
  {"name": "Glass", "position": [0, 1, 2], "components": [{"type": "BoxCollider", "size": [4, 2, 0.2], "isStatic": true}]},
  {"name": "Wall", "position": [0, 1, 6], "components": [{"type": "BoxCollider", "size": [4, 2, 1], "isStatic": true}]})";

TEST_F(PhysicsSceneTest, IgnoredPairPassesThroughInQueriesMadeForEither) {
  StartObjects(kBodyBehindGlass);
  auto& body = Get<CapsuleCollider>("Body");
  auto& glass = Get<BoxCollider>("Glass");
  auto& wall = Get<BoxCollider>("Wall");
  ASSERT_TRUE(physics().IgnoreCollision(body, glass));
  EXPECT_TRUE(physics().IsIgnoring(glass, body));

  const Vec3 eye{0, 1, 0.5f};
  PhysicsQueryOptions forBody;
  forBody.ignoreFor = &body;
  ASSERT_TRUE(physics().Raycast(eye, kForward, 20, kAllLayers, forBody).has_value());
  EXPECT_EQ(physics().Raycast(eye, kForward, 20, kAllLayers, forBody)->collider, &wall);
  PhysicsQueryOptions forGlass;
  forGlass.ignoreFor = &glass;
  EXPECT_EQ(physics().Raycast({0, 1, -3}, kForward, 20, kAllLayers, forGlass)->collider, &wall);
  // Anyone else's query still meets the glass.
  EXPECT_EQ(physics().Raycast(eye, kForward, 20)->collider, &glass);

  // The pair holds while the body is switched off and on again, and ends when asked.
  body.SetEnabled(false);
  body.SetEnabled(true);
  EXPECT_EQ(physics().Raycast(eye, kForward, 20, kAllLayers, forBody)->collider, &wall);
  ASSERT_TRUE(physics().IgnoreCollision(body, glass, false));
  EXPECT_EQ(physics().Raycast(eye, kForward, 20, kAllLayers, forBody)->collider, &glass);
}

TEST_F(PhysicsSceneTest, IgnoreNeedsBothCollidersInTheWorld) {
  StartObjects(R"(
    {"name": "Body", "components": [{"type": "SphereCollider"}]},
    {"name": "Later", "active": false, "components": [{"type": "SphereCollider"}]})");
  EXPECT_FALSE(physics().IgnoreCollision(Get<SphereCollider>("Body"), Get<SphereCollider>("Later")));
  EXPECT_FALSE(physics().IgnoreCollision(Get<SphereCollider>("Body"), Get<SphereCollider>("Body")));
}

TEST_F(PhysicsSceneTest, CharacterWalksThroughAnIgnoredWallAndIsStoppedByOthers) {
  StartObjects(std::string(kFloor) + "," + R"(
    {"name": "Player", "position": [0, 0, 0],
     "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                    {"type": "GravityWalker", "walk": [0, 0, 3]}]},
    {"name": "Curtain", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [6, 2, 0.5], "isStatic": true}]},
    {"name": "Wall", "position": [0, 1, 8], "components": [{"type": "BoxCollider", "size": [6, 2, 1], "isStatic": true}]})");
  ASSERT_TRUE(physics().IgnoreCollision(Get<CharacterController>("Player"), Get<BoxCollider>("Curtain")));
  RunFrames(240);  // 4 s at 3 m/s: far enough to reach the wall
  // Through the curtain, stopped by the wall (its face at z = 7.5) one radius and a skin short.
  EXPECT_NEAR(Object("Player").transform().position().z, 7.5f - 0.4f, 0.05f);
}

// ---- Bad settings --------------------------------------------------------------------------

TEST_F(PhysicsSceneTest, ColliderTheWorldRefusesStaysOutWithOneWarning) {
  StartObjects(R"({"name": "Flat", "position": [0, 0, 5], "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]})");
  EXPECT_TRUE(Get<BoxCollider>("Flat").handle().IsNull());
  EXPECT_EQ(logs().Count(LogLevel::Warning, "collider BoxCollider on 'Flat'"), 1u);
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, kForward, 50).has_value());
}

TEST_F(PhysicsSceneTest, ZeroScaleKeepsTheLastValidPlaceAndWarnsOnce) {
  StartObjects(R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})");
  Object("Crate").transform().SetLocalScale({0, 1, 1});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(physics().Raycast({0, 0, 0}, kForward, 50)->distance, 4.5f, 1e-3f);
  EXPECT_EQ(logs().Count(LogLevel::Warning, "collider BoxCollider on 'Crate'"), 1u);
}

}  // namespace
}  // namespace engine::physics_test
