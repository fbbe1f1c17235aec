// The bake's height detail is set in voxels, so a level baked on coarser cells samples its
// height as coarsely as its cells, and a scene file can set both values.

#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cmath>
#include <string>

#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/scene_nav_input.h"
#include "platform/engine/physics/physics_service.h"

namespace engine {
namespace {

// A 24 x 24 m patch of rolling ground (about 1 m up and down, slopes under 25 degrees): a
// surface whose height the detail mesh has to follow.
NavBuildInput RollingGround() {
  constexpr int kSteps = 24;
  NavBuildInput ground;
  for (int x = 0; x <= kSteps; ++x) {
    for (int z = 0; z <= kSteps; ++z) {
      const float fx = static_cast<float>(x) - 12.0f;
      const float fz = static_cast<float>(z) - 12.0f;
      const float y = 0.9f * std::sin(fx / 3.0f) * std::cos(fz / 4.0f);
      ground.vertices.push_back(Vec3{fx, y, fz});
    }
  }
  auto at = [](int x, int z) { return x * (kSteps + 1) + z; };
  for (int x = 0; x < kSteps; ++x) {
    for (int z = 0; z < kSteps; ++z) {
      // cross(b - a, c - a) points up: (x, z) -> (x, z + 1) -> (x + 1, z + 1).
      ground.indices.insert(ground.indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
      ground.indices.insert(ground.indices.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    }
  }
  return ground;
}

struct DetailCounts {
  int vertices = 0;
  int triangles = 0;
};

DetailCounts BakeDetail(const NavBuildInput& input, const NavBuildSettings& settings) {
  const NavMeshResult baked = NavMesh::Bake(input, settings);
  EXPECT_TRUE(baked) << baked.error;
  if (!baked) return {};
  const dtNavMesh& detour = baked.mesh->Detour();
  const dtMeshTile* tile = detour.getTile(0);
  if (tile == nullptr || tile->header == nullptr) return {};
  return {tile->header->detailVertCount, tile->header->detailTriCount};
}

TEST(NavDetailSettingsTest, DetailFollowsTheCellSize) {
  // On 0.3 / 0.2 m cells the default detail is 6 cells (1.8 m) and 1 cell height (0.2 m): coarser
  // than the fixed 0.9 m and 0.1 m (3 cells, half a cell height) the bake used to sample at on
  // every cell size.
  NavBuildSettings coarse;
  coarse.cellSize = 0.3f;
  coarse.cellHeight = 0.2f;
  const NavBuildInput ground = RollingGround();
  const DetailCounts usual = BakeDetail(ground, coarse);
  NavBuildSettings inFixedMetres = coarse;
  inFixedMetres.detailSampleDistance = 3.0f;
  inFixedMetres.detailSampleMaxError = 0.5f;
  const DetailCounts fine = BakeDetail(ground, inFixedMetres);
  ASSERT_GT(usual.vertices, 0) << "the rolling ground gave no height detail to compare";
  EXPECT_GT(fine.vertices, usual.vertices);
  EXPECT_GT(fine.triangles, usual.triangles);

  // The same cells as the default ones (0.15 / 0.1 m): finer settings add detail there too.
  NavBuildSettings finer;
  finer.detailSampleDistance = 2.0f;
  finer.detailSampleMaxError = 0.5f;
  EXPECT_GT(BakeDetail(ground, finer).vertices, BakeDetail(ground, {}).vertices);
}

TEST(NavDetailSettingsTest, BakeHashFollowsTheDetailSettings) {
  const NavBuildInput ground = RollingGround();
  const std::uint64_t base = HashBakeInputs(ground, {});
  NavBuildSettings distance;
  distance.detailSampleDistance = 4.0f;
  NavBuildSettings error;
  error.detailSampleMaxError = 2.0f;
  EXPECT_NE(HashBakeInputs(ground, distance), base);
  EXPECT_NE(HashBakeInputs(ground, error), base);
  EXPECT_NE(HashBakeInputs(ground, distance), HashBakeInputs(ground, error));
}

struct SettingsCase {
  const char* navigation;  // the scene's settings.navigation
  float distance;          // expected, cells
  float error;             // expected, cell heights
  const char* problem;     // expected error text, empty when it reads
};

TEST(NavDetailSettingsTest, SceneFilesSetTheDetailInCells) {
  RegisterPhysicsComponents();
  const SettingsCase cases[] = {
      {R"({})", 6.0f, 1.0f, ""},
      {R"({"detailSampleDistance": 3})", 3.0f, 1.0f, ""},
      {R"({"detailSampleMaxError": 2.5, "cellSize": 0.3})", 6.0f, 2.5f, ""},
      {R"({"detailSampleDistance": "fine"})", 0, 0, "settings.navigation.detailSampleDistance: expected a number"},
  };
  for (const SettingsCase& c : cases) {
    const std::string text = std::string(R"({"objects": [{"name": "Floor", "components": [)") +
                             R"({"type": "BoxCollider", "size": [10, 1, 10], "isStatic": true}]}],)" +
                             R"( "settings": {"navigation": )" + c.navigation + "}}";
    SceneFileResult parsed = ParseSceneText(text, "Level.json", "Level");
    ASSERT_TRUE(parsed.scene) << parsed.error;
    SceneNavInput input;
    const std::string problem = ReadSceneNavInput(*parsed.scene, input);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.navigation << ": " << problem;
    if (*c.problem != '\0') continue;
    EXPECT_EQ(problem, "") << c.navigation;
    EXPECT_EQ(input.settings.detailSampleDistance, c.distance) << c.navigation;
    EXPECT_EQ(input.settings.detailSampleMaxError, c.error) << c.navigation;
  }
}

}  // namespace
}  // namespace engine
