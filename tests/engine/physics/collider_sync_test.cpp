// Colliders are pushed to the world only when their transform was written: every write before a
// query is seen by it, however the transform was reached (own setter, an ancestor, a new parent,
// the layer), and colliders at rest are not part of a query's work.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/physics/physics_scene.h"

namespace engine::physics_test {
namespace {

// A ray from the origin along +z on layer 0: the distance to the first collider, or -1.
float HitDistance(PhysicsService& physics) {
  const auto hit = physics.Raycast({0, 0, 0}, kForward, 100, LayerBit(0));
  return hit ? hit->distance : -1.0f;
}

// 1 m crates: "Crate" 5 m ahead, and "Cart" with a crate "Load" hanging under "Hook", 20 m aside.
const char* kCrates = R"(
  {"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
  {"name": "Cart", "position": [20, 0, 0],
   "children": [{"name": "Hook", "children": [{"name": "Load", "components": [{"type": "BoxCollider"}]}]}]})";

TEST_F(PhysicsSceneTest, EveryMoveBetweenQueriesOfOneFrameIsSeen) {
  StartObjects(kCrates);
  RunFrames(1);
  SceneObject& crate = Object("Crate");
  EXPECT_NEAR(HitDistance(physics()), 4.5f, 1e-3f);
  crate.transform().SetPosition({0, 0, 9});
  EXPECT_NEAR(HitDistance(physics()), 8.5f, 1e-3f);
  // Moved away and back before the next query: it is where it was last put.
  crate.transform().SetPosition({5, 0, 9});
  crate.transform().SetPosition({0, 0, 3});
  EXPECT_NEAR(HitDistance(physics()), 2.5f, 1e-3f);
  crate.transform().Translate({0, 0, 1}, Space::World);
  EXPECT_NEAR(HitDistance(physics()), 3.5f, 1e-3f);
}

TEST_F(PhysicsSceneTest, MovesThroughAncestorsAndNewParentsAreSeen) {
  StartObjects(kCrates);
  Object("Crate").SetActive(false);
  SceneObject& cart = Object("Cart");
  Transform& load = cart.transform().Find("Hook/Load")->object().transform();
  EXPECT_LT(HitDistance(physics()), 0.0f);

  // The cart, two levels up, brings the load onto the ray.
  cart.transform().SetPosition({0, 0, 10});
  EXPECT_NEAR(HitDistance(physics()), 9.5f, 1e-3f);

  // Handed to a new root and carried by it, the old cart no longer moves it.
  SceneObject* crane = runtime().CreateObject("Crane");
  crane->transform().SetPosition({0, 0, 30});
  load.SetParent(&crane->transform(), false);  // at the crane's origin now
  EXPECT_NEAR(HitDistance(physics()), 29.5f, 1e-3f);
  crane->transform().SetPosition({0, 0, 40});
  EXPECT_NEAR(HitDistance(physics()), 39.5f, 1e-3f);
  cart.transform().SetPosition({0, 0, 2});
  EXPECT_NEAR(HitDistance(physics()), 39.5f, 1e-3f);

  // Scaled through its parent: 4 m deep, its near face 2 m before the centre.
  crane->transform().SetLocalScale({1, 1, 4});
  EXPECT_NEAR(HitDistance(physics()), 38.0f, 1e-3f);

  // Back under the cart it keeps its place but not the crane's stretch (1 m deep again), and
  // the cart carries it: 10 m further.
  load.SetParent(&cart.transform(), true);
  EXPECT_NEAR(HitDistance(physics()), 39.5f, 1e-3f);
  cart.transform().SetPosition({0, 0, 12});
  EXPECT_NEAR(HitDistance(physics()), 49.5f, 1e-3f);
}

TEST_F(PhysicsSceneTest, QueriesPushOnlyTheCollidersThatMoved) {
  std::string objects = R"({"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})";
  for (int i = 0; i < 50; ++i) {
    objects += R"(, {"name": "Body", "position": [)" + std::to_string(2 * i) +
               R"(, 0, -20], "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}]})";
  }
  StartObjects(objects);
  RunFrames(1);
  EXPECT_EQ(physics().pendingMoves(), 0u);

  // Fifty bodies at rest and one crate moved twice: one collider to push.
  Object("Crate").transform().SetPosition({0, 0, 6});
  Object("Crate").transform().SetPosition({0, 0, 7});
  EXPECT_EQ(physics().pendingMoves(), 1u);
  EXPECT_NEAR(HitDistance(physics()), 6.5f, 1e-3f);
  EXPECT_EQ(physics().pendingMoves(), 0u);

  // A write that changes nothing marks nothing.
  Object("Crate").transform().SetPosition(Object("Crate").transform().position());
  Object("Crate").transform().SetLocalRotation(Object("Crate").transform().localRotation());
  EXPECT_EQ(physics().pendingMoves(), 0u);

  // Another object's writes mark nothing; a body's new scale marks its collider.
  runtime().CreateObject("Marker")->transform().SetPosition({1, 2, 3});
  Object("Body").transform().SetLocalScale({1.2f, 1.2f, 1.2f});
  EXPECT_EQ(physics().pendingMoves(), 1u);
  HitDistance(physics());

  // A layer change is a change the collider follows.
  Object("Crate").SetLayer(2);
  EXPECT_EQ(physics().pendingMoves(), 1u);
  EXPECT_LT(HitDistance(physics()), 0.0f);
}

TEST_F(PhysicsSceneTest, MovedCollidersSwitchedOffOrDestroyedBeforeTheQueryAreDropped) {
  StartObjects(kCrates);
  RunFrames(1);
  SceneObject& crate = Object("Crate");
  auto& box = Get<BoxCollider>("Crate");
  crate.transform().SetPosition({0, 0, 8});
  box.SetEnabled(false);
  EXPECT_EQ(physics().pendingMoves(), 0u);
  EXPECT_LT(HitDistance(physics()), 0.0f);
  // Moved while off: not followed then, but put where it is when it comes back.
  crate.transform().SetPosition({0, 0, 11});
  EXPECT_EQ(physics().pendingMoves(), 0u);
  box.SetEnabled(true);
  EXPECT_NEAR(HitDistance(physics()), 10.5f, 1e-3f);

  // Moved, then its object destroyed with the moved list still holding it.
  crate.transform().SetPosition({0, 0, 6});
  runtime().Destroy(crate);
  RunFrames(1);
  EXPECT_EQ(physics().pendingMoves(), 0u);
  EXPECT_LT(HitDistance(physics()), 0.0f);

  // A parent destroyed with a moved child collider under it.
  SceneObject& cart = Object("Cart");
  cart.transform().SetPosition({0, 0, 15});
  runtime().Destroy(cart);
  RunFrames(1);
  EXPECT_LT(HitDistance(physics()), 0.0f);
}

}  // namespace
}  // namespace engine::physics_test
