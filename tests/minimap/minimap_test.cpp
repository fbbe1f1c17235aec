/*
 * Places an enemy around a player and checks where, and whether, the minimap shows its marker. Map
 * coordinates run from the player at (0, 0), with y ahead and x to the right, and a length of 1 is
 * the 40 m range. The table tries single positions through MapPosition; the last test goes through
 * VisibleBlips and checks that hiding a marker or switching off its object removes it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "platform/engine/boot/engine_setup.h"
#include "platform/minimap/minimap.h"
#include "tests/support/math_expect.h"
#include "tests/support/runtime_fixture.h"

namespace {

struct MapCase {
  const char* what;
  float playerYaw;         // degrees
  engine::Vec3 enemyAt;    // world position; the player stands at (10, 0, 10)
  std::optional<engine::Vec2> onMap;
};

class MinimapTest : public testsupport::RuntimeTest, public testing::WithParamInterface<MapCase> {
 protected:
  void SetUp() override {
    // Registered before Start loads the scene, whose JSON names these component types.
    engine::RegisterEngineComponents();
    minimap::RegisterMinimapComponents();
    RuntimeTest::SetUp();
    WriteScene("Map", R"({"objects": [
      {"name": "Player", "position": [10, 0, 10]},
      {"name": "Enemy", "components": [{"type": "MinimapMarker"}]},
      {"name": "Far", "position": [500, 0, 500], "components": [{"type": "MinimapMarker"}]},
      {"name": "Map", "components": [{"type": "MinimapDisplay", "centre": "Player", "rangeMetres": 40}]}
    ]})");
    Start("Map");
  }
  minimap::MinimapDisplay& display() { return *runtime().Find("Map")->GetComponent<minimap::MinimapDisplay>(); }
  minimap::MinimapMarker& enemy() { return *runtime().Find("Enemy")->GetComponent<minimap::MinimapMarker>(); }
};

TEST_P(MinimapTest, MarkersSitWhereThePlayerSeesThem) {
  runtime().Find("Player")->transform().SetEulerAngles({0, GetParam().playerYaw, 0});
  runtime().Find("Enemy")->transform().SetPosition(GetParam().enemyAt);
  const auto onMap = display().MapPosition(enemy());
  ASSERT_EQ(onMap.has_value(), GetParam().onMap.has_value());
  if (onMap) {
    EXPECT_VEC_NEAR(*onMap, *GetParam().onMap, 1e-5f);
  }
}

// An enemy 20 m ahead gives 20 / 40 = 0.5. Exactly 40 m still shows, at 1; (40, 0, 40) is 30 m off
// on both axes, about 42.4 m away, so the range is a circle, not a square.
INSTANTIATE_TEST_SUITE_P(
    Positions, MinimapTest,
    testing::Values(MapCase{"ahead", 0, {10, 0, 30}, engine::Vec2(0, 0.5f)},
                    MapCase{"right", 0, {30, 0, 10}, engine::Vec2(0.5f, 0)},
                    MapCase{"height does not count", 0, {10, 25, 30}, engine::Vec2(0, 0.5f)},
                    // Turned to face +x, the enemy at +x is straight ahead and +z is to the left.
                    MapCase{"turned right, enemy east", 90, {30, 0, 10}, engine::Vec2(0, 0.5f)},
                    MapCase{"turned right, enemy north", 90, {10, 0, 30}, engine::Vec2(-0.5f, 0)},
                    MapCase{"behind", 180, {10, 0, 30}, engine::Vec2(0, -0.5f)},
                    MapCase{"on the edge", 0, {10, 0, 50}, engine::Vec2(0, 1)},
                    MapCase{"beyond the range", 0, {40, 0, 40}, std::nullopt}),
    [](const testing::TestParamInfo<MapCase>& param) {
      // Test names take only letters, digits and underscores: "on the edge" becomes on_the_edge.
      std::string name = param.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(MinimapTest, OnlyShownMarkersInRangeAreOnTheMap) {
  runtime().Find("Enemy")->transform().SetPosition({10, 0, 20});
  std::vector<minimap::MinimapDisplay::Blip> blips;
  display().VisibleBlips(blips);
  // The marker on Far is shown too, but lies about 693 m away.
  ASSERT_EQ(blips.size(), 1u);
  EXPECT_EQ(blips[0].marker, &enemy());

  enemy().Hide();
  display().VisibleBlips(blips);
  EXPECT_TRUE(blips.empty());
  EXPECT_FALSE(display().MapPosition(enemy()).has_value());

  enemy().Show();
  // Find passes over inactive objects, so enemy() must not be called after this.
  runtime().Find("Enemy")->SetActive(false);
  display().VisibleBlips(blips);
  EXPECT_TRUE(blips.empty());
}

}  // namespace
