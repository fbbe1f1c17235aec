// Navigation costs: a crowd update through NavCrowd against a bare Detour crowd doing the same
// walk, baking a level against reading it back from the cache, preparing the meshes of a field
// with fifteen dormant subtrees of walls, and swapping a crowd onto another mesh.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include "platform/engine/navigation/nav_cache.h"
#include "platform/engine/navigation/nav_crowd.h"
#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/nav_mesh_set.h"
#include "platform/engine/navigation/scene_nav_input.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::NavBuildInput;
using engine::NavCrowd;
using engine::NavMesh;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 600;  // ten seconds of walking per run
constexpr float kHalfSize = 40.0f;

// An 80 x 80 m hall with a 2 x 2 m pillar every 10 m.
NavBuildInput Hall() {
  NavBuildInput level;
  engine::AppendBox(level, {0, -0.25f, 0}, {kHalfSize, 0.25f, kHalfSize});
  for (int x = -3; x <= 3; ++x) {
    for (int z = -3; z <= 3; ++z) {
      engine::AppendBox(level, {10.0f * x, 1.5f, 10.0f * z}, {1, 1.5f, 1});
    }
  }
  return level;
}

std::unique_ptr<NavMesh> BakeHall() {
  engine::NavMeshResult baked = NavMesh::Bake(Hall(), {});
  if (!baked) std::abort();
  return std::move(baked.mesh);
}

struct Trip {
  Vec3 start;
  engine::NavPoint end;
};

// The same seeded starts and destinations for both crowds, all on the mesh.
std::vector<Trip> Trips(const NavMesh& mesh, int count) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(-kHalfSize + 1, kHalfSize - 1);
  auto onMesh = [&] {
    for (;;) {
      const Vec3 point{coordinate(random), 0, coordinate(random)};
      if (const auto found = mesh.FindNearest(point, {0.5f, 2, 0.5f})) return *found;
    }
  };
  std::vector<Trip> trips;
  for (int i = 0; i < count; ++i) trips.push_back({onMesh().position, onMesh()});
  return trips;
}

void NavCrowdUpdate(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  auto mesh = BakeHall();
  engine::NavCrowdSettings settings;
  settings.maxAgents = agents;
  NavCrowd crowd(*mesh, settings);
  std::vector<engine::NavAgentId> ids;
  for (const Trip& trip : Trips(*mesh, agents)) {
    ids.push_back(crowd.AddAgent(trip.start));
    if (!crowd.SetDestination(ids.back(), trip.end.position)) {
      state.SkipWithError("a trip has no path");
      return;
    }
  }
  for (auto _ : state) crowd.Update(kFrame);
  int arrived = 0;
  for (const auto id : ids) arrived += crowd.Arrived(id) ? 1 : 0;
  state.counters["arrived"] = arrived;
}

// What NavCrowd asks of Detour, without the wrapper: same parameters, same requests.
void BareDetourCrowdUpdate(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  auto mesh = BakeHall();
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(agents, engine::NavCrowdSettings{}.maxAgentRadius, &mesh->Detour());
  crowd->getEditableFilter(0)->setIncludeFlags(engine::kNavPolyWalkable);
  dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 7;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &avoidance);
  dtCrowdAgentParams params{};
  params.radius = 0.5f;
  params.height = 2.0f;
  params.maxAcceleration = 8.0f;
  params.maxSpeed = 3.5f;
  params.collisionQueryRange = 12 * params.radius;
  params.pathOptimizationRange = 30 * params.radius;
  params.separationWeight = 2.0f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  for (const Trip& trip : Trips(*mesh, agents)) {
    const int index = crowd->addAgent(&trip.start.x, &params);
    crowd->requestMoveTarget(index, trip.end.polygon, &trip.end.position.x);
  }
  for (auto _ : state) crowd->update(kFrame, nullptr);
  dtFreeCrowd(crowd);
}

void BakeLevel(benchmark::State& state) {
  const NavBuildInput hall = Hall();
  for (auto _ : state) {
    engine::NavMeshResult baked = NavMesh::Bake(hall, {});
    benchmark::DoNotOptimize(baked.mesh.get());
  }
}

void LoadCachedLevel(benchmark::State& state) {
  const testsupport::TempFolder folder("sf-nav-bench");
  const NavBuildInput hall = Hall();
  engine::LoadOrBake(hall, {}, folder.path());
  for (auto _ : state) {
    engine::NavLoadResult loaded = engine::LoadOrBake(hall, {}, folder.path());
    if (!loaded.usedCache) state.SkipWithError("the cache was not used");
    benchmark::DoNotOptimize(loaded.mesh.get());
  }
}

// A 120 x 120 m field and fifteen dormant subtrees of three to five 6 m cover walls each, cut for
// a 0.4 m agent on 0.2 m cells: the shape of a mission scene with one layout per level.
engine::SceneNavInput FieldWithDormantWalls() {
  engine::SceneNavInput input;
  input.requested = true;
  input.settings.agentRadius = 0.4f;
  input.settings.agentHeight = 1.8f;
  input.settings.cellSize = 0.2f;
  engine::AppendBox(input.geometry, {0, -0.1f, 0}, {60, 0.1f, 60});
  for (int part = 0; part < 15; ++part) {
    engine::SceneNavPart walls;
    walls.path = "Dormant" + std::to_string(part);
    walls.route = {static_cast<std::size_t>(part)};
    for (int wall = 0; wall < 3 + part % 3; ++wall) {
      const float yaw = glm::radians(static_cast<float>((part * 23 + wall * 40) % 180));
      const Vec3 at{-24.0f + 16.0f * wall + static_cast<float>((part * 7) % 9), 1.1f,
                    4.0f + static_cast<float>(((part + wall) * 5) % 12)};
      engine::AppendBox(walls.geometry, at, {3, 1.1f, 0.3f}, glm::angleAxis(yaw, Vec3{0, 1, 0}));
      ++walls.colliderCount;
    }
    input.parts.push_back(std::move(walls));
  }
  return input;
}

// One mesh of the field with one subtree's walls, as a switch off the prepared sets bakes it.
void BakeFieldWithWalls(benchmark::State& state) {
  const engine::SceneNavInput field = FieldWithDormantWalls();
  const NavBuildInput geometry = engine::CombinedGeometry(field, {0});
  for (auto _ : state) {
    engine::NavMeshResult baked = NavMesh::Bake(geometry, field.settings);
    benchmark::DoNotOptimize(baked.mesh.get());
  }
}

// What a load without a cache does: the field alone and with each subtree, on N threads.
void PrepareFieldMeshes(benchmark::State& state) {
  const unsigned threads = static_cast<unsigned>(state.range(0));
  const engine::SceneNavInput field = FieldWithDormantWalls();
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = std::make_unique<testsupport::TempFolder>("sf-nav-bench");
    state.ResumeTiming();
    engine::NavMeshSet meshes(field, folder->path());
    if (!meshes.Prepare(threads).empty()) state.SkipWithError("a bake failed");
    benchmark::DoNotOptimize(meshes.PreparedCount());
    state.PauseTiming();
    folder.reset();
    state.ResumeTiming();
  }
}

// What a swap costs the frame: a new crowd on the prepared mesh and N agents re-added and sent
// on their way again.
void SwapCrowd(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  const engine::SceneNavInput field = FieldWithDormantWalls();
  engine::NavMeshResult baked = NavMesh::Bake(engine::CombinedGeometry(field, {3}), field.settings);
  if (!baked) {
    state.SkipWithError("the bake failed");
    return;
  }
  engine::NavCrowdSettings settings;
  settings.maxAgents = 512;
  for (auto _ : state) {
    NavCrowd crowd(*baked.mesh, settings);
    for (int i = 0; i < agents; ++i) {
      const engine::NavAgentId id = crowd.AddAgent({-25.0f + 2.0f * static_cast<float>(i % 25), 0, 30});
      crowd.SetDestination(id, {0, 0, -30});
    }
    benchmark::DoNotOptimize(crowd.AgentCount());
  }
}

BENCHMARK(NavCrowdUpdate)->Arg(100)->Arg(500)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDetourCrowdUpdate)->Arg(100)->Arg(500)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeLevel)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCachedLevel)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeFieldWithWalls)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(PrepareFieldMeshes)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SwapCrowd)->Arg(24)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
