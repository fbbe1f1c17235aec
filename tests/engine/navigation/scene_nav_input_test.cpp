// Reading a scene file's navigation settings and static level geometry, without building it.

#include "platform/engine/navigation/scene_nav_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/physics/physics_service.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

// Turns snippets of scene JSON into a SceneNavInput: Read wraps and parses them and passes the
// scene on, and Min and Max reduce the resulting vertices to corners that tests compare with
// hand-worked ones.
class SceneNavInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scenes name their components by type string, so the collider types and NavAgent have to be
    // registered before a test parses one.
    RegisterPhysicsComponents();
    RegisterNavigationComponents();
  }

  // Parses a scene and reads its input; fails the test when the file itself is bad.
  std::string Read(const std::string& objects, const std::string& settings, SceneNavInput& out) {
    // objects lands between the array brackets, so it may be empty, one object or several parted
    // by commas; settings is pasted as a value and has to be a complete JSON object.
    const std::string text = "{\"objects\": [" + objects + "], \"settings\": " + settings + "}";
    SceneFileResult parsed = ParseSceneText(text, "Level.json", "Level");
    EXPECT_TRUE(parsed.scene) << parsed.error;
    // A non-empty result makes the callers' comparison with "" fail, so a test stops there instead
    // of checking an input that was not filled.
    if (!parsed.scene) return "unparsed";
    return ReadSceneNavInput(*parsed.scene, out);
  }

  static Vec3 Min(const NavBuildInput& input) {
    Vec3 low = input.vertices.at(0);
    for (const Vec3& v : input.vertices) low = glm::min(low, v);
    return low;
  }
  static Vec3 Max(const NavBuildInput& input) {
    Vec3 high = input.vertices.at(0);
    for (const Vec3& v : input.vertices) high = glm::max(high, v);
    return high;
  }
};

constexpr const char* kNavigation = R"({"navigation": {}})";

TEST_F(SceneNavInputTest, BoxIsPlacedThroughItsParentsPositionTurnAndScale) {
  // The parent turns a quarter right (its x axis now points along -z) and doubles its x. The
  // child sits 1 m along the parent's x, i.e. 2 m along world -z; its 1 m box, lifted 1 m by its
  // center, spans 2 m along world z and 1 m along x.
  SceneNavInput input;
  ASSERT_EQ(Read(R"({"name": "Parent", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 1, 1],
                     "children": [{"name": "Box", "position": [1, 0, 0],
                       "components": [{"type": "BoxCollider", "center": [0, 1, 0], "isStatic": true}]}]})",
                 kNavigation, input),
            "");
  ASSERT_EQ(input.colliderCount, 1);
  ASSERT_EQ(input.geometry.vertices.size(), 8u);
  // The box's centre lands at (10, 1, -2): the parent's x, the lift in y, and 2 m along -z. Half
  // sizes of 0.5, 0.5 and 1 give these corners.
  EXPECT_VEC_NEAR(Min(input.geometry), Vec3(9.5f, 0.5f, -3.0f), 1e-4f);
  EXPECT_VEC_NEAR(Max(input.geometry), Vec3(10.5f, 1.5f, -1.0f), 1e-4f);
}

TEST_F(SceneNavInputTest, OnlyStaticSolidBoxesAndMeshesOfActiveObjectsCount) {
  SceneNavInput input;
  ASSERT_EQ(Read(R"(
      {"name": "Static", "components": [{"type": "BoxCollider", "isStatic": true}]},
      {"name": "Moving", "components": [{"type": "BoxCollider"}]},
      {"name": "Water", "components": [{"type": "BoxCollider", "isStatic": true, "isTrigger": true}]},
      {"name": "Ball", "components": [{"type": "SphereCollider", "isStatic": true}]},
      {"name": "Npc", "components": [{"type": "NavAgent"}]},
      {"name": "Level03", "active": false,
       "children": [{"name": "Cover", "components": [{"type": "BoxCollider", "isStatic": true}]}]},
      {"name": "Rock", "position": [0, 0, 9],
       "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 1]], "indices": [0, 1, 2]}]})",
                 kNavigation, input),
            "");
  EXPECT_TRUE(input.requested);
  // These are the static box and Rock, which counts without an isStatic of its own. Cover is
  // active itself but sits under the inactive Level03, so it is left out.
  EXPECT_EQ(input.colliderCount, 2);
  EXPECT_EQ(input.geometry.vertices.size(), 8u + 3u);
  EXPECT_EQ(input.geometry.indices.size(), 36u + 3u);
  // x and z come from Rock (z is 9 + 1), y from the box's half height. The skipped boxes sit at
  // the origin too, so the counts above catch them, not this corner.
  EXPECT_VEC_NEAR(Max(input.geometry), Vec3(1, 0.5f, 10), 1e-5f);
}

TEST_F(SceneNavInputTest, MirroredMeshKeepsItsFloorFacingUp) {
  // A 1 m floor quad wound to face up, on an object mirrored along x and doubled.
  SceneNavInput input;
  ASSERT_EQ(Read(R"({"name": "Ramp", "position": [5, 2, 0], "scale": [-2, 1, 1],
                     "components": [{"type": "MeshCollider",
                       "vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 1], [1, 0, 0]], "indices": [0, 1, 2, 0, 2, 3]}]})",
                 kNavigation, input),
            "");
  const auto& v = input.geometry.vertices;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_VEC_NEAR(v[2], Vec3(3, 2, 1), 1e-5f);
  const auto& tri = input.geometry.indices;
  ASSERT_EQ(tri.size(), 6u);
  for (size_t i = 0; i < tri.size(); i += 3) {
    // Mirroring reverses the winding: in the file's order 0, 1, 2 the edges become (0, 0, 1) and
    // (-2, 0, 1), whose cross product has y = -2. The triangle has to be reversed to give +2.
    const Vec3 normal = glm::cross(v[tri[i + 1]] - v[tri[i]], v[tri[i + 2]] - v[tri[i]]);
    EXPECT_GT(normal.y, 0) << "triangle " << i / 3 << " faces down";
  }
}

TEST_F(SceneNavInputTest, SettingsComeFromTheScene) {
  SceneNavInput input;
  ASSERT_EQ(Read("", R"({"navigation": {"agentRadius": 0.3, "agentHeight": 1.6, "agentMaxClimb": 0.25,
                                       "agentMaxSlope": 30, "cellSize": 0.1}})",
                 input),
            "");
  EXPECT_TRUE(input.requested);
  EXPECT_FLOAT_EQ(input.settings.agentRadius, 0.3f);
  EXPECT_FLOAT_EQ(input.settings.agentHeight, 1.6f);
  EXPECT_FLOAT_EQ(input.settings.agentMaxClimb, 0.25f);
  EXPECT_FLOAT_EQ(input.settings.agentMaxSlope, 30.0f);
  EXPECT_FLOAT_EQ(input.settings.cellSize, 0.1f);
  // The scene leaves cellHeight out; comparing with a fresh NavBuildSettings keeps this valid if
  // the default changes.
  EXPECT_FLOAT_EQ(input.settings.cellHeight, NavBuildSettings{}.cellHeight);

  SceneNavInput without;
  // A missing navigation key is not an error: the read succeeds, but the static box is not
  // gathered.
  ASSERT_EQ(Read(R"({"name": "Box", "components": [{"type": "BoxCollider", "isStatic": true}]})", "{}", without), "");
  EXPECT_FALSE(without.requested);
  EXPECT_TRUE(without.geometry.vertices.empty());
}

struct BadInputCase {
  const char* objects;
  const char* settings;
  const char* error;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BadInputCase;
// without it a failing case prints as raw bytes.
void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.error; }


class SceneNavInputErrors : public SceneNavInputTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(SceneNavInputErrors, NameWhatIsWrong) {
  SceneNavInput input;
  const std::string error = Read(GetParam().objects, GetParam().settings, input);
  // Bad input that is accepted fails here too, since an empty string contains none of the
  // fragments.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The last case has three vertices, so indices 0 to 2 are valid and 3 is the first out of range;
// its nesting checks that the message gives the path from the root.
INSTANTIATE_TEST_SUITE_P(
    Scene, SceneNavInputErrors,
    ::testing::Values(
        BadInputCase{"", R"({"navigation": {"agentRadious": 0.4}})", "unknown setting 'agentRadious'"},
        BadInputCase{"", R"({"navigation": {"agentRadius": "wide"}})", "settings.navigation.agentRadius: expected a number"},
        BadInputCase{"", R"({"navigation": 3})", "settings.navigation: expected an object"},
        BadInputCase{R"({"name": "Level", "children": [{"name": "Rock", "components": [{"type": "MeshCollider",
                        "vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 1]], "indices": [0, 1, 3]}]}]})",
                     kNavigation, "object 'Level/Rock', component 'MeshCollider': indices: 3 names no vertex"}));

}  // namespace
}  // namespace engine
