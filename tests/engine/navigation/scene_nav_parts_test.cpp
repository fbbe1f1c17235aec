// Static colliders under objects inactive in the file are read as dormant parts, each with the
// route to its root, apart from the geometry that is there from the start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/navigation/scene_nav_input.h"
#include "platform/engine/physics/physics_service.h"

namespace engine {
namespace {

TEST(SceneNavParts, DormantSubtreesAreReadApartNestedOnesOnTheirOwnAndEmptyOnesDropped) {
  RegisterPhysicsComponents();
  const std::string text = R"({"objects": [
    {"name": "Floor", "components": [{"type": "BoxCollider", "isStatic": true}]},
    {"name": "Rooms", "children": [
      {"name": "Empty", "active": false, "children": [{"name": "Lamp"}]},
      {"name": "East", "active": false,
       "components": [{"type": "BoxCollider", "isStatic": true}],
       "children": [
         {"name": "Crate", "components": [{"type": "BoxCollider", "isStatic": true}]},
         {"name": "Door", "active": false, "components": [{"type": "BoxCollider", "isStatic": true}]},
         {"name": "Ball", "components": [{"type": "BoxCollider"}]}]}]}],
    "settings": {"navigation": {}}})";
  SceneFileResult parsed = ParseSceneText(text, "Level.json", "Level");
  ASSERT_TRUE(parsed.scene) << parsed.error;
  SceneNavInput input;
  ASSERT_EQ(ReadSceneNavInput(*parsed.scene, input), "");

  EXPECT_EQ(input.colliderCount, 1);
  ASSERT_EQ(input.parts.size(), 2u);
  EXPECT_EQ(input.parts[0].path, "Rooms/East");
  EXPECT_EQ(input.parts[0].route, (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(input.parts[0].colliderCount, 2);  // its own box and the crate; the moving ball is not static
  EXPECT_EQ(input.parts[1].path, "Rooms/East/Door");
  EXPECT_EQ(input.parts[1].route, (std::vector<std::size_t>{1, 1, 1}));
  EXPECT_EQ(input.parts[1].colliderCount, 1);

  // Combined in the order given, after the geometry present from the start.
  const NavBuildInput both = CombinedGeometry(input, {0, 1});
  EXPECT_EQ(both.vertices.size(), 4u * 8u);
  EXPECT_EQ(both.indices.size(), 4u * 36u);
  EXPECT_EQ(*std::max_element(both.indices.begin(), both.indices.end()), 4 * 8 - 1)
      << "the last part's indices were not moved past the others";
  EXPECT_EQ(*std::min_element(both.indices.begin() + 3 * 36, both.indices.end()), 3 * 8);
}

}  // namespace
}  // namespace engine
