// Every level of the gameplay scene can be won: its layout bakes a navigation mesh, the spawn
// marker and every soldier stand on it with a walkable path from the spawn to each soldier, and
// the layout holds at least the level's kill target of soldiers. The first levels teach: their
// soldiers stand near the spawn in plain view, and the range grows with the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/level_table.h"
#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/soldiers/enemy_soldier.h"
#include "tests/game/mission_fixture.h"

namespace {

using engine::Vec3;
using gametest::MissionTest;

class LevelLayoutTest : public MissionTest, public testing::WithParamInterface<game::LevelRow> {
 protected:
  // True when a path on the mesh leads from `from` all the way to `to`.
  static bool Reachable(const engine::NavMesh& mesh, const Vec3& from, const Vec3& to) {
    const Vec3 reach(0.5f, 1.0f, 0.5f);
    const auto start = mesh.FindNearest(from, reach);
    const auto end = mesh.FindNearest(to, reach);
    if (!start || !end) return false;
    constexpr int kMaxPath = 1024;
    std::vector<dtPolyRef> path(kMaxPath);
    int count = 0;
    const dtStatus status = mesh.Query().findPath(start->polygon, end->polygon, &start->position.x, &end->position.x,
                                                  &mesh.WalkableFilter(), path.data(), &count, kMaxPath);
    return dtStatusSucceed(status) && !dtStatusDetail(status, DT_PARTIAL_RESULT) && count > 0 &&
           path[count - 1] == end->polygon;
  }
};

// The level's spawn marker, after the mission of that level has started.
Vec3 SpawnOf(engine::Runtime& runtime, int layout) {
  char spawnPath[32];
  std::snprintf(spawnPath, sizeof spawnPath, "Spawnpoints/Spawn%02d", layout);
  return runtime.Find(spawnPath)->transform().position();
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_P(LevelLayoutTest, BakesAndEverySoldierIsReachableFromTheSpawn) {
  const game::LevelRow& row = GetParam();
  StartMission(row.level);
  auto& navigation = *runtime().service<engine::NavigationService>();
  ASSERT_TRUE(navigation.report().hasMesh);
  EXPECT_GT(navigation.report().polygons, 0);
  const engine::NavMesh* mesh = navigation.mesh();
  ASSERT_NE(mesh, nullptr);

  char spawnPath[32];
  std::snprintf(spawnPath, sizeof spawnPath, "Spawnpoints/Spawn%02d", row.layout);
  const Vec3 spawn = runtime().Find(spawnPath)->transform().position();
  EXPECT_TRUE(mesh->IsOnMesh(spawn)) << "spawn " << spawnPath;

  const auto soldiers = livingSoldiers();
  EXPECT_GE(static_cast<int>(soldiers.size()), row.enemiesToKill) << "fewer soldiers than the kill target";
  for (soldiers::EnemySoldier* soldier : soldiers) {
    const Vec3 at = soldier->transform().position();
    EXPECT_TRUE(mesh->IsOnMesh(at)) << soldier->object().path() << " is off the mesh";
    EXPECT_TRUE(Reachable(*mesh, spawn, at)) << soldier->object().path() << " cannot be walked to from the spawn";
  }
}

// Levels 0 and 1 teach: every soldier within about 25 m of the spawn, and a player standing on
// the spawn sees each one's chest past every wall and prop of the level.
class TeachingLevelTest : public LevelLayoutTest {};

TEST_P(TeachingLevelTest, PutsEverySoldierNearAndInTheOpen) {
  const game::LevelRow& row = GetParam();
  StartMission(row.level);
  const Vec3 spawn = SpawnOf(runtime(), row.layout);
  auto& physics = *runtime().service<engine::PhysicsService>();
  constexpr engine::LayerMask kLevelGeometry = 1;
  for (soldiers::EnemySoldier* soldier : livingSoldiers()) {
    const Vec3 at = soldier->transform().position();
    EXPECT_LE(Flat(spawn, at), 27.0f) << soldier->object().path();
    const auto blocker = physics.Linecast(spawn + Vec3{0, 1.6f, 0}, at + Vec3{0, 1.2f, 0}, kLevelGeometry);
    EXPECT_FALSE(blocker.has_value()) << soldier->object().path() << " is hidden from the spawn by "
                                      << (blocker && blocker->object ? blocker->object->path() : "");
  }
}

// The nearest soldier's distance from the spawn by level: near on the teaching levels, farther
// level by level, the full range from level 5 on.
struct RangeBand {
  float nearest;
  float farthest;
};
RangeBand RangeOfLevel(int level) {
  static constexpr RangeBand kBands[] = {{20, 25}, {20, 25}, {26, 33}, {33, 40}, {38, 46}};
  if (level < static_cast<int>(std::size(kBands))) return kBands[level];
  return {45, 1000};
}

TEST_P(LevelLayoutTest, TheNearestSoldierStandsFartherAsTheLevelsGoOn) {
  const game::LevelRow& row = GetParam();
  StartMission(row.level);
  const Vec3 spawn = SpawnOf(runtime(), row.layout);
  float nearest = 1e9f;
  for (soldiers::EnemySoldier* soldier : livingSoldiers()) {
    nearest = std::min(nearest, Flat(spawn, soldier->transform().position()));
  }
  const RangeBand band = RangeOfLevel(row.level);
  EXPECT_GE(nearest, band.nearest);
  EXPECT_LE(nearest, band.farthest);
}

std::string LevelName(const testing::TestParamInfo<game::LevelRow>& row) {
  return "Level" + std::to_string(row.param.level);
}
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelLayoutTest, testing::ValuesIn(game::kLevelTable), LevelName);
INSTANTIATE_TEST_SUITE_P(FirstLevels, TeachingLevelTest, testing::Values(game::kLevelTable[0], game::kLevelTable[1]),
                         LevelName);

}  // namespace
