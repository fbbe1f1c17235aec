// A level mesh wound the wrong way round (its floors facing the ground) is named in one warning
// when the scene's navigation is read, instead of baking silently onto its undersides.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/navigation/scene_nav_input.h"
#include "tests/engine/navigation/nav_scene.h"

namespace engine {
namespace {

// A flat 8 x 8 m grid of 4 x 4 quads at y = 0, as a MeshCollider's "vertices" and "indices".
// The first `upTriangles` triangles are wound to face up, every other one to face down.
std::string GridMeshFields(int upTriangles) {
  constexpr int kQuads = 4;
  constexpr float kStep = 2.0f;
  std::string vertices, indices;
  for (int z = 0; z <= kQuads; ++z) {
    for (int x = 0; x <= kQuads; ++x) {
      if (!vertices.empty()) vertices += ", ";
      vertices += "[" + std::to_string(-4 + x * kStep) + ", 0, " + std::to_string(-4 + z * kStep) + "]";
    }
  }
  int triangle = 0;
  auto add = [&](int a, int b, int c) {
    // cross(b - a, c - a) points up for (corner, corner + z, corner + x); swapping the last two
    // turns it down.
    const bool up = triangle++ < upTriangles;
    if (!indices.empty()) indices += ", ";
    indices += std::to_string(a) + ", " + std::to_string(up ? b : c) + ", " + std::to_string(up ? c : b);
  };
  for (int z = 0; z < kQuads; ++z) {
    for (int x = 0; x < kQuads; ++x) {
      const int corner = z * (kQuads + 1) + x;
      const int right = corner + 1, ahead = corner + kQuads + 1, both = ahead + 1;
      add(corner, ahead, right);
      add(right, ahead, both);
    }
  }
  return R"("vertices": [)" + vertices + R"(], "indices": [)" + indices + "]";
}

// 32 triangles in all.
constexpr int kGridTriangles = 32;

std::string LevelWithGround(int upTriangles) {
  return R"({"name": "Level", "children": [{"name": "Ground", "position": [0, 0, 30],
             "components": [{"type": "MeshCollider", "isStatic": true, )" +
         GridMeshFields(upTriangles) + "}]}]}";
}

class MeshWindingInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsComponents();
    RegisterNavigationComponents();
  }
  SceneNavInput Read(const std::string& objects) {
    const std::string text = R"({"objects": [)" + objects + R"(], "settings": {"navigation": {}}})";
    SceneFileResult parsed = ParseSceneText(text, "Level.json", "Level");
    EXPECT_TRUE(parsed.scene) << parsed.error;
    SceneNavInput input;
    if (parsed.scene) {
      EXPECT_EQ(ReadSceneNavInput(*parsed.scene, input), "");
    }
    return input;
  }
};

TEST_F(MeshWindingInputTest, MeshWoundDownwardsButForAFewTrianglesGetsOneWarningNamingIt) {
  const SceneNavInput input = Read(LevelWithGround(3));
  ASSERT_EQ(input.warnings.size(), 1u) << testing::PrintToString(input.warnings);
  EXPECT_THAT(input.warnings[0], testing::HasSubstr("object 'Level/Ground', component 'MeshCollider'"));
  EXPECT_THAT(input.warnings[0], testing::HasSubstr("faces down"));
  // Baked as wound: the warning does not rewrite the level.
  EXPECT_EQ(input.geometry.indices.size(), static_cast<size_t>(kGridTriangles * 3));
}

struct WindingCase {
  const char* what;
  std::string objects;
};
void PrintTo(const WindingCase& level, std::ostream* out) { *out << level.what; }

class MeshWindingQuietTest : public MeshWindingInputTest, public testing::WithParamInterface<WindingCase> {};

TEST_P(MeshWindingQuietTest, NoWarning) {
  const SceneNavInput input = Read(GetParam().objects);
  EXPECT_GT(input.colliderCount, 0);
  EXPECT_THAT(input.warnings, testing::IsEmpty()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MeshWindingQuietTest,
    testing::Values(
        WindingCase{"a floor facing up but for a few triangles", LevelWithGround(kGridTriangles - 3)},
        // Half down is not most: a mesh of a floor and the ceiling above it.
        WindingCase{"half up, half down", LevelWithGround(kGridTriangles / 2)},
        // Every box has a bottom facing down; boxes are built outwards.
        WindingCase{"a level of boxes", nav_test::WalledLevel()},
        // A closed mesh: its downward faces never outweigh the rest.
        WindingCase{"a closed cube mesh", R"({"name": "Cube", "components": [{"type": "MeshCollider", "isStatic": true,
          "vertices": [[0,0,0],[1,0,0],[1,0,1],[0,0,1],[0,1,0],[1,1,0],[1,1,1],[0,1,1]],
          "indices": [0,1,2, 0,2,3, 4,7,6, 4,6,5, 0,4,5, 0,5,1, 1,5,6, 1,6,2, 2,6,7, 2,7,3, 3,7,4, 3,4,0]}]})"}));

class MeshWindingSceneTest : public nav_test::NavSceneTest {};

TEST_F(MeshWindingSceneTest, LoadingTheSceneLogsTheWarningOnceAndStillBakes) {
  WriteLevel("Level", LevelWithGround(3));
  Start("Level");
  EXPECT_EQ(logs().Count(LogLevel::Warning, "faces down"), 1u) << testing::PrintToString(logs().Lines());
  EXPECT_TRUE(logs().Contains("Level.json: object 'Level/Ground'")) << testing::PrintToString(logs().Lines());
  EXPECT_TRUE(navigation().report().hasMesh);
}

}  // namespace
}  // namespace engine
