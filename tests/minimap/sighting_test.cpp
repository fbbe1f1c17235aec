// What the map shows on a small field with real physics: the player's arrow, an ally, and an
// enemy the player or the ally has in plain sight, each where it stands; no enemy that nobody on
// the player's side could see (behind the player, behind a wall, too small to make out), none
// for a dead one, and a seen enemy only for a few seconds after he was last seen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/widgets.h"
#include "platform/fps/damage_receiver.h"
#include "platform/minimap/minimap.h"
#include "platform/minimap/sighting.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Hit points that are gone when told, like a dead ally's.
class Life : public fps::DamageReceiver {
 public:
  bool gone = false;
  void ApplyDamage(const fps::Damage&) override {}
  bool alive() const override { return !gone; }
  static void Describe(engine::Describer<Life>&) {}
};

class MapSightingTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    minimap::RegisterMinimapComponents();
    engine::TypeRegistry::Instance().Register<Life>("Life");
    EngineTest::SetUp();
  }
  // The player at the origin looking along +z from 1.6 m; a 4 m wall across x = -8..-2 at z = 10;
  // an ally at (12, 0, -10) looking along -z (away from the player's view). Enemies as given.
  void StartField(const std::string& enemies, float range = 60) {
    WriteScene("Field", R"({"objects": [
      {"name": "Player", "components": []},
      {"name": "Eyes", "tag": "MainCamera", "position": [0, 1.6, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Wall", "position": [-5, 2, 10],
       "components": [{"type": "BoxCollider", "size": [6, 4, 0.5], "isStatic": true}]},
      {"name": "Ally", "position": [12, 0, -10], "rotation": [0, 180, 0],
       "components": [{"type": "MinimapMarker", "spotter": true, "color": [0, 0, 1, 1]}, {"type": "Life"}]},
      )" + enemies + R"(
      {"name": "Map", "components": [{"type": "UiRect"}, {"type": "MinimapDisplay", "centre": "Player",
        "rangeMetres": )" + std::to_string(range) + R"(, "marks": "Map", "followSettings": false, "seenSeconds": 3},
        {"type": "Image"}]}
    ]})");
    Start("Field");
    RunFrames(2);
  }
  static std::string Enemy(const char* name, const Vec3& at, bool shown = true) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(at.x) + "," +
           std::to_string(at.y) + "," + std::to_string(at.z) +
           R"(], "components": [{"type": "MinimapMarker", "needsSighting": true, "shown": )" +
           (shown ? "true" : "false") + "}]},";
  }
  minimap::MinimapDisplay& display() { return *runtime().Find("Map")->GetComponent<minimap::MinimapDisplay>(); }
  // The map's blips by object name.
  std::vector<std::string> OnMap() {
    std::vector<minimap::MinimapDisplay::Blip> blips;
    display().VisibleBlips(blips);
    std::vector<std::string> names;
    for (const auto& blip : blips) names.push_back(blip.marker->object().name());
    return names;
  }
  std::optional<Vec2> Where(const char* name) {
    return display().MapPosition(*runtime().Find(name)->GetComponent<minimap::MinimapMarker>());
  }
  // A dot of the drawing at the map point.
  bool DotAt(const Vec2& at) {
    for (const engine::ImageStroke& s : runtime().Find("Map")->GetComponent<engine::Image>()->strokes) {
      if (s.from == s.to && glm::length(s.from - at) < 1e-4f) return true;
    }
    return false;
  }
};

TEST_F(MapSightingTest, SeenEnemiesTheAllyAndThePlayerShowWhereTheyStandAndNoOneElse) {
  StartField(Enemy("Ahead", {6, 0, 30}) + Enemy("BehindTheWall", {-5, 0, 20}) + Enemy("Behind", {-20, 0, -5}) +
             Enemy("SeenByTheAlly", {12, 0, -30}) + Enemy("Dead", {0, 0, 25}, false));
  EXPECT_EQ(OnMap(), (std::vector<std::string>{"Ally", "Ahead", "SeenByTheAlly"}));
  // View up, range 60: x right, y ahead, in sixtieths of a metre.
  ASSERT_TRUE(Where("Ahead"));
  EXPECT_VEC_NEAR(*Where("Ahead"), Vec2(0.1f, 0.5f), 1e-4f);
  EXPECT_VEC_NEAR(*Where("Ally"), Vec2(0.2f, -1.0f / 6), 1e-4f);
  EXPECT_VEC_NEAR(*Where("SeenByTheAlly"), Vec2(0.2f, -0.5f), 1e-4f);
  // Drawn: a dot for each, and the player's arrow pointing up from the middle.
  EXPECT_TRUE(DotAt({0.1f, 0.5f}));
  EXPECT_TRUE(DotAt({0.2f, -1.0f / 6}));
  bool arrowUp = false;
  for (const engine::ImageStroke& s : runtime().Find("Map")->GetComponent<engine::Image>()->strokes) {
    arrowUp |= s.from != s.to && s.to.x == 0 && s.to.y > 0 && glm::length(s.to) < 0.2f;
  }
  EXPECT_TRUE(arrowUp);
}

TEST_F(MapSightingTest, ADeadAllyLeavesTheMapAndSeesNothingForIt) {
  StartField(Enemy("SeenByTheAlly", {12, 0, -30}));
  ASSERT_EQ(OnMap(), (std::vector<std::string>{"Ally", "SeenByTheAlly"}));
  Get<Life>("Ally").gone = true;
  RunFrames(300);  // longer than the seen seconds
  EXPECT_TRUE(OnMap().empty());
}

TEST_F(MapSightingTest, AFarEnemyTooSmallToMakeOutStaysOffTheMap) {
  // 1.8 m tall at 180 m in a 60-degree view is about 6.2 px of 720; at 200 m about 5.6 px.
  StartField(Enemy("Far", {0, 0, 180}) + Enemy("Farther", {4, 0, 200}), 300);
  EXPECT_EQ(OnMap(), (std::vector<std::string>{"Ally", "Far"}));
}

TEST_F(MapSightingTest, ASeenEnemyStaysForAFewSecondsAfterHeIsLostThenGoes) {
  StartField(Enemy("Runner", {0, 0, 20}));
  ASSERT_TRUE(Where("Runner"));
  // Behind the wall now.
  runtime().Find("Runner")->transform().SetPosition({-5, 0, 20});
  RunFrames(60);
  EXPECT_TRUE(Where("Runner")) << "seen a second ago";
  RunFrames(150);
  EXPECT_FALSE(Where("Runner")) << "lost for more than three seconds";
  // Killed where the player sees him: gone for good.
  runtime().Find("Runner")->transform().SetPosition({0, 0, 20});
  RunFrames(10);
  ASSERT_TRUE(Where("Runner"));
  runtime().Find("Runner")->GetComponent<minimap::MinimapMarker>()->Hide();
  RunFrames(10);
  EXPECT_FALSE(Where("Runner"));
}

TEST_F(MapSightingTest, NorthUpKeepsTheWorldStillAndTurnsTheArrow) {
  StartField(Enemy("Ahead", {6, 0, 30}));
  display().northUp = true;
  runtime().Find("Player")->transform().SetEulerAngles({0, 90, 0});  // now facing +x
  RunFrames(1);
  EXPECT_VEC_NEAR(*Where("Ally"), Vec2(0.2f, -1.0f / 6), 1e-4f) << "north up: world x right, z up";
  bool arrowRight = false;
  for (const engine::ImageStroke& s : runtime().Find("Map")->GetComponent<engine::Image>()->strokes) {
    arrowRight |= s.from != s.to && s.to.x > 0.05f && std::abs(s.to.y) < 1e-4f;
  }
  EXPECT_TRUE(arrowRight);
}

struct SightCase {
  const char* name;
  Vec3 feet;
  bool seen;
};

class PlainSightTest : public testing::TestWithParam<SightCase> {};

TEST_P(PlainSightTest, InsideTheViewAndTallEnough) {
  minimap::Viewer viewer;
  viewer.eye = {0, 1.6f, 0};
  EXPECT_EQ(minimap::InPlainSight(viewer, GetParam().feet, 1.8f, {}, nullptr), GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainSightTest,
                         testing::Values(SightCase{"Ahead", {0, 0, 10}, true}, SightCase{"Behind", {0, 0, -10}, false},
                                         // 60 degrees high at 16:9 is about 91.5 degrees wide.
                                         SightCase{"EdgeOfTheView", {9, 0, 10}, true},
                                         SightCase{"OutsideTheView", {11, 0, 10}, false},
                                         SightCase{"AtTheEye", {0, 0, 0.05f}, false}),
                         [](const testing::TestParamInfo<SightCase>& c) { return std::string(c.param.name); });

}  // namespace
