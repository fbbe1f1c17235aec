#include "platform/engine/navigation/nav_mesh.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/engine/navigation/nav_test_level.h"
#include "tests/support/bounded_child.h"

namespace engine {
namespace {

using nav_test::BoxLevel;

// The direction follows the winding and the length is twice the triangle's area, so one vector
// serves both the facing check and the area sum.
Vec3 TriangleCross(const NavBuildInput& input, std::size_t triangle) {
  const Vec3& a = input.vertices[input.indices[3 * triangle]];
  const Vec3& b = input.vertices[input.indices[3 * triangle + 1]];
  const Vec3& c = input.vertices[input.indices[3 * triangle + 2]];
  return glm::cross(b - a, c - a);
}

Vec3 TriangleCentroid(const NavBuildInput& input, std::size_t triangle) {
  return (input.vertices[input.indices[3 * triangle]] +
          input.vertices[input.indices[3 * triangle + 1]] +
          input.vertices[input.indices[3 * triangle + 2]]) /
         3.0f;
}

// Swapping the last two corners of each triangle negates its cross product and leaves the vertices
// alone. It works on a copy, so the caller's input keeps its winding. The index count must be a
// multiple of three, or the last swap would reach past the end.
NavBuildInput Reversed(NavBuildInput input) {
  for (std::size_t i = 0; i < input.indices.size(); i += 3) {
    std::swap(input.indices[i + 1], input.indices[i + 2]);
  }
  return input;
}

// ---- Box helper --------------------------------------------------------------------------------

TEST(NavBoxTest, TrianglesFaceOutwardsAndCoverTheSurface) {
  const Vec3 center{3, 1, -2};
  const Vec3 half{1, 2, 3};  // a 2 x 4 x 6 box: surface 2 * (8 + 24 + 12) = 88 m²
  // Rotation must change neither the facing nor the total area, so the same checks run on a tilted
  // box.
  for (const Quat& rotation : {kIdentity, Euler(30, 45, 10)}) {
    NavBuildInput input;
    AppendBox(input, center, half, rotation);
    ASSERT_EQ(input.vertices.size(), 8u);
    ASSERT_EQ(input.indices.size(), 36u);
    float area = 0;
    for (std::size_t t = 0; t < 12; ++t) {
      const Vec3 cross = TriangleCross(input, t);
      // A box is convex, so the vector from its centre to a triangle's centroid leaves through
      // that face; a positive dot product means the normal does too.
      EXPECT_GT(glm::dot(cross, TriangleCentroid(input, t) - center), 0) << "triangle " << t;
      area += 0.5f * glm::length(cross);
    }
    EXPECT_NEAR(area, 88.0f, 1e-3f);
  }
  NavBuildInput level;
  AppendBox(level, {}, {1, 1, 1});
  EXPECT_GT(TriangleCross(level, 0).y, 0) << "the first face is the walkable top";
}

// ---- Bake ---------------------------------------------------------------------------------------

TEST(NavBakeTest, BoxLevelBakesWithItsUpwardFacesWalkable) {
  const NavMeshResult baked = NavMesh::Bake(BoxLevel(), {});
  ASSERT_TRUE(baked) << baked.error;
  // Three boxes of 12 triangles each. The walkable count below goes by the slope of each triangle
  // alone: the wall's top counts although, at 0.4 m wide, it is narrower than the agent.
  EXPECT_EQ(baked.stats.triangleCount, 36);
  EXPECT_EQ(baked.stats.walkableTriangleCount, 6);  // the top of each of the three boxes
  EXPECT_EQ(baked.stats.gridWidth, 133);            // 20 m / 0.15 m, rounded
  EXPECT_EQ(baked.stats.gridDepth, 133);
  EXPECT_GT(baked.mesh->PolygonCount(), 0);
  EXPECT_FLOAT_EQ(baked.mesh->AgentRadius(), 0.5f);
  EXPECT_FLOAT_EQ(baked.mesh->AgentHeight(), 2.0f);
  // The mesh carries the hash of what it was baked from, so comparing it with a freshly computed
  // hash tells whether the mesh still matches its level.
  EXPECT_EQ(baked.mesh->InputHash(), HashBakeInputs(BoxLevel(), {}));
}

TEST(NavBakeTest, ReportsProgressUpToDone) {
  std::vector<float> fractions;
  const NavMeshResult baked =
      NavMesh::Bake(BoxLevel(), {}, [&](float fraction) { fractions.push_back(fraction); });
  ASSERT_TRUE(baked) << baked.error;
  ASSERT_GE(fractions.size(), 3u);
  // Equal neighbours pass, so a step may report the same fraction twice, but progress may never
  // fall back.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_GT(fractions.front(), 0.0f);
  EXPECT_EQ(fractions.back(), 1.0f);
}

TEST(NavBakeTest, WrongWindingFailsInsteadOfBakingAnEmptyMesh) {
  NavBuildInput floorQuad;
  floorQuad.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // For the first triangle, (10, 0, 0) x (10, 0, 10) = (0, -100, 0).
  floorQuad.indices = {0, 1, 2, 0, 2, 3};  // cross(b - a, c - a) points down
  NavBuildInput box;
  AppendBox(box, {0, -0.25f, 0}, {5, 0.25f, 5});

  const struct {
    const char* name;
    NavBuildInput input;
  } cases[] = {
      {"floor quad facing down", floorQuad},
      {"box turned inside out", Reversed(box)},
  };
  for (const auto& c : cases) {
    const NavMeshResult baked = NavMesh::Bake(c.input, {});
    EXPECT_FALSE(baked) << c.name;
    EXPECT_FALSE(baked.error.empty()) << c.name;
  }
  // Zero is asserted for the quad only. Turning the box inside out makes its underside face up, so
  // that case is held to failing with an error, not to a count.
  EXPECT_EQ(NavMesh::Bake(cases[0].input, {}).stats.walkableTriangleCount, 0);
  EXPECT_NE(NavMesh::Bake(cases[0].input, {}).error.find("wound"), std::string::npos);
  EXPECT_TRUE(NavMesh::Bake(Reversed(floorQuad), {})) << "the same quad wound upwards bakes";
}

TEST(NavBakeTest, RejectsBadInputAndSettingsWithAReason) {
  const NavBuildInput good = BoxLevel();
  // Each case changes one thing in a copy of a level that bakes, so a refusal can only come from
  // that change. The level has 3 x 8 = 24 vertices, which makes 24 the first index out of range,
  // and one extra index breaks its 108 into an incomplete triangle.
  auto with = [&](auto change) {
    NavBuildInput input = good;
    change(input);
    return input;
  };
  // The changes start from settings that bake this level. A radius of 11 m leaves nothing of a
  // floor whose centre is 10 m from its edges, and cells of 0.001 m would make a grid of about
  // 20000 x 20000.
  auto settingsWith = [](auto change) {
    NavBuildSettings settings;
    change(settings);
    return settings;
  };
  // Ordinary range comparisons with this value are false, so it can slip past a check that only
  // looks for values too small or too large.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    NavBuildInput input;
    NavBuildSettings settings;
  } cases[] = {
      {"no triangles", NavBuildInput{}, {}},
      {"indices not in threes", with([](NavBuildInput& i) { i.indices.push_back(0); }), {}},
      {"index past the vertices", with([](NavBuildInput& i) { i.indices[4] = 24; }), {}},
      {"negative index", with([](NavBuildInput& i) { i.indices[4] = -1; }), {}},
      {"vertex not a number", with([&](NavBuildInput& i) { i.vertices[3].y = nan; }), {}},
      {"zero cell size", good, settingsWith([](NavBuildSettings& s) { s.cellSize = 0; })},
      {"vertical slope", good, settingsWith([](NavBuildSettings& s) { s.agentMaxSlope = 90; })},
      {"seven corners", good, settingsWith([](NavBuildSettings& s) { s.vertsPerPoly = 7; })},
      {"agent wider than the level", good,
       settingsWith([](NavBuildSettings& s) { s.agentRadius = 11; })},
      {"grid too large for a tile", good,
       settingsWith([](NavBuildSettings& s) { s.cellSize = 0.001f; })},
  };
  for (const auto& c : cases) {
    const NavMeshResult baked = NavMesh::Bake(c.input, c.settings);
    EXPECT_FALSE(baked) << c.name;
    EXPECT_FALSE(baked.error.empty()) << c.name;
  }
}

TEST(NavBakeTest, HashFollowsGeometryAndSettings) {
  const std::uint64_t base = HashBakeInputs(BoxLevel(), {});
  EXPECT_EQ(HashBakeInputs(BoxLevel(), {}), base);
  NavBuildInput moved = BoxLevel();
  // A shift of 1 cm is far below the 0.15 m cell, yet it must change the hash: the exact input is
  // hashed, not the grid made from it.
  moved.vertices[5].x += 0.01f;
  EXPECT_NE(HashBakeInputs(moved, {}), base);
  NavBuildSettings climb;
  climb.agentMaxClimb = 0.3f;
  EXPECT_NE(HashBakeInputs(BoxLevel(), climb), base);
  NavBuildSettings regions;
  // The value has to differ from the default, or the hash would rightly stay the same; this holds
  // for the climb above as well.
  regions.regionMinSize = 9;
  EXPECT_NE(HashBakeInputs(BoxLevel(), regions), base);
}

// ---- Queries ------------------------------------------------------------------------------------

class NavMeshQueryTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use the mesh
  // without checking it for null.
  void SetUp() override {
    NavMeshResult baked = NavMesh::Bake(BoxLevel(), {});
    ASSERT_TRUE(baked) << baked.error;
    mesh = std::move(baked.mesh);
  }
  std::unique_ptr<NavMesh> mesh;
};

TEST_F(NavMeshQueryTest, IsOnMeshKnowsTheWalkableFloor) {
  // The wall's face is at x = -0.2, so a point at -0.5 is only 0.3 m from it, less than the 0.5 m
  // radius. Likewise 9.8 is 0.2 m from the floor's edge at 10.
  const struct {
    const char* name;
    Vec3 point;
    bool onMesh;
  } cases[] = {
      {"open floor", {-5, 0, 0}, true},
      {"a little above the floor", {-5, 0.2f, 0}, true},
      {"1 m above the floor", {-5, 1, 0}, false},
      {"inside the wall", {0, 0, 0}, false},
      {"within the radius of the wall", {-0.5f, 0, 0}, false},
      {"beyond the floor edge", {9.8f, 0, 0}, false},
      {"far away", {30, 0, 0}, false},
      {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mesh->IsOnMesh(c.point), c.onMesh) << c.name;
}

TEST_F(NavMeshQueryTest, NearestPointsLieOnTheFloorOutsideTheWallsReach) {
  // The floor's mesh keeps the 0.5 m radius (4 cells of 0.15 m) away from the 0.2 m half-wall.
  const auto sample = mesh->SamplePosition({-0.1f, 0, 0}, 1.0f);
  ASSERT_TRUE(sample);
  // 0.5 / 0.15 rounds up to 4 cells, or 0.6 m, which puts the mesh's edge near -0.2 - 0.6 = -0.8;
  // the bounds allow one cell either way.
  EXPECT_GE(sample->x, -0.95f);
  EXPECT_LE(sample->x, -0.65f);
  EXPECT_NEAR(sample->z, 0, 0.05f);
  EXPECT_NEAR(sample->y, 0, 0.15f);
  // From x = -0.1 a reach of 0.3 m ends at -0.4, still inside the strip kept free along the wall,
  // so the result is empty.
  EXPECT_FALSE(mesh->SamplePosition({-0.1f, 0, 0}, 0.3f));

  // The floor is 1 m below the point, within the 2 m vertical extent; from y = 10 further down it
  // is out of reach.
  const auto nearest = mesh->FindNearest({-5, 1, 0}, {1, 2, 1});
  ASSERT_TRUE(nearest);
  // Detour uses 0 as the reference for no polygon.
  EXPECT_NE(nearest->polygon, 0u);
  EXPECT_NEAR(nearest->position.x, -5, 1e-4f);
  EXPECT_NEAR(nearest->position.y, 0, 0.15f);
  EXPECT_FALSE(mesh->FindNearest({-5, 10, 0}, {1, 2, 1}));
}

// Detour walks its tile grid over the whole search box and squares distances in floats: a huge
// box or a point far enough away must neither hang, nor crash, nor lose the floor. Run in a
// child, so a hang or a crash fails this test alone.
TEST_F(NavMeshQueryTest, FarPointsAndHugeSearchBoxesAnswerWithoutHangingOrCrashing) {
  const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(10), [&]() -> std::string {
    if (mesh->FindNearest({1e20f, 0, 0}, Vec3(1e30f))) return "a point 1e20 m away found the floor";
    if (mesh->SamplePosition({-3e19f, 0, 2e19f}, 3e38f)) return "a point 3e19 m away found the floor";
    const auto near = mesh->FindNearest({-5, 0, 0}, Vec3(1e30f));
    if (!near || std::fabs(near->position.x + 5) > 1e-3f) return "the floor under a huge box was not found";
    if (!mesh->SamplePosition({-5, 0.1f, 0}, std::numeric_limits<float>::max())) return "no sample with a huge radius";
    const auto edge = mesh->FindNearest({-40, 0, 0}, Vec3(1e9f));
    if (!edge || edge->position.x > -8) return "a point beside the level did not find its edge";
    return {};
  });
  EXPECT_EQ(problem, "");
}

TEST_F(NavMeshQueryTest, SerializedMeshLoadsBackTheSame) {
  const std::vector<std::uint8_t> blob = mesh->Serialize();
  const NavMeshResult loaded = NavMesh::Load(blob);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.mesh->PolygonCount(), mesh->PolygonCount());
  EXPECT_EQ(loaded.mesh->InputHash(), mesh->InputHash());
  EXPECT_FLOAT_EQ(loaded.mesh->AgentRadius(), mesh->AgentRadius());
  for (const Vec3& point : {Vec3{-5, 0, 0}, Vec3{-0.1f, 0, 0}, Vec3{7, 0.5f, 3}}) {
    const auto original = mesh->FindNearest(point, {1, 2, 1});
    const auto reloaded = loaded.mesh->FindNearest(point, {1, 2, 1});
    // A miss must stay a miss after loading; positions are compared only when both searches found
    // one, and then exactly, without a tolerance.
    ASSERT_EQ(original.has_value(), reloaded.has_value());
    if (original) {
      EXPECT_EQ(original->position, reloaded->position);
    }
  }
  // Saving the loaded mesh must give identical bytes, which also covers data that the queries
  // above do not touch.
  EXPECT_EQ(loaded.mesh->Serialize(), blob);
}

}  // namespace
}  // namespace engine
