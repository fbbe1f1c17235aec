// Every level of the gameplay scene can be won: its layout bakes a navigation mesh, the spawn
// marker and every soldier stand on it with a walkable path from the spawn to each soldier, and
// the layout holds at least the level's kill target of soldiers.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/level_table.h"
#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/navigation_service.h"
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

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelLayoutTest, testing::ValuesIn(game::kLevelTable),
                         [](const testing::TestParamInfo<game::LevelRow>& row) {
                           return "Level" + std::to_string(row.param.level);
                         });

}  // namespace
