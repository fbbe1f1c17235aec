// Navigation costs: a crowd update through NavCrowd (its own step over Detour's parts, with its
// own neighbour grid: a different algorithm, so a speed-up) and a bare Detour crowd doing the
// same walk, and a bake of a mesh level through NavMesh::Bake and through the bare Recast pipeline with the
// same settings, each pair timed in one loop (bench/paired_timing.h); baking a level against
// reading it back from the cache, preparing the meshes of a field with fifteen dormant subtrees
// of walls, and swapping a crowd onto another mesh.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/engine/navigation/nav_cache.h"
#include "platform/engine/navigation/nav_crowd.h"
#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/nav_mesh_set.h"
#include "platform/engine/navigation/scene_nav_input.h"
#include "bench/paired_timing.h"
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

// A bare Detour crowd given the agents NavCrowd holds (same parameters, same destinations), on
// the same hall, updated by dtCrowd::update once per iteration beside NavCrowd's own step.
class BareDetourCrowd {
 public:
  BareDetourCrowd(NavMesh& mesh, const std::vector<Trip>& trips) : crowd_(dtAllocCrowd()) {
    crowd_->init(static_cast<int>(trips.size()), engine::NavCrowdSettings{}.maxAgentRadius, &mesh.Detour());
    crowd_->getEditableFilter(0)->setIncludeFlags(engine::kNavPolyWalkable);
    dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    crowd_->setObstacleAvoidanceParams(0, &avoidance);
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
    for (const Trip& trip : trips) {
      const int index = crowd_->addAgent(&trip.start.x, &params);
      crowd_->requestMoveTarget(index, trip.end.polygon, &trip.end.position.x);
    }
  }
  ~BareDetourCrowd() { dtFreeCrowd(crowd_); }
  BareDetourCrowd(const BareDetourCrowd&) = delete;
  BareDetourCrowd& operator=(const BareDetourCrowd&) = delete;
  void Update(float seconds) { crowd_->update(seconds, nullptr); }

 private:
  dtCrowd* crowd_;
};

void CrowdUpdate_OwnStepSpeedup(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  auto mesh = BakeHall();
  const std::vector<Trip> trips = Trips(*mesh, agents);
  engine::NavCrowdSettings settings;
  settings.maxAgents = agents;
  NavCrowd crowd(*mesh, settings);
  std::vector<engine::NavAgentId> ids;
  for (const Trip& trip : trips) {
    ids.push_back(crowd.AddAgent(trip.start));
    if (!crowd.SetDestination(ids.back(), trip.end.position)) {
      state.SkipWithError("a trip has no path");
      return;
    }
  }
  BareDetourCrowd bare(*mesh, trips);
  benchsupport::PairedTimer timer;
  for (auto _ : state) {
    timer.Run([&] { crowd.Update(kFrame); }, [&] { bare.Update(kFrame); });
  }
  timer.Report(state, 1);
  int arrived = 0;
  for (const auto id : ids) arrived += crowd.Arrived(id) ? 1 : 0;
  state.counters["arrived"] = arrived;
  state.SetLabel("speed-up: NavCrowd's own step vs dtCrowd::update, " + std::to_string(agents) +
                 " agents, one frame");
}

// ---- Bake against the bare library ------------------------------------------------------------

// A 100 x 100 m mesh level: rolling ground (a triangle grid at 2 m, up to 1.2 m up and down) with
// forty 1.5 m crates on it, as an imported outdoor level arrives.
NavBuildInput RollingField() {
  constexpr int kSteps = 50;
  constexpr float kSpacing = 2.0f;
  NavBuildInput level;
  for (int x = 0; x <= kSteps; ++x) {
    for (int z = 0; z <= kSteps; ++z) {
      const float fx = kSpacing * static_cast<float>(x) - 50.0f;
      const float fz = kSpacing * static_cast<float>(z) - 50.0f;
      level.vertices.push_back({fx, 1.2f * std::sin(fx / 9.0f) * std::cos(fz / 11.0f), fz});
    }
  }
  auto at = [](int x, int z) { return x * (kSteps + 1) + z; };
  for (int x = 0; x < kSteps; ++x) {
    for (int z = 0; z < kSteps; ++z) {
      // Wound so that cross(b - a, c - a) points up.
      level.indices.insert(level.indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
      level.indices.insert(level.indices.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    }
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> across(-45.0f, 45.0f);
  for (int crate = 0; crate < 40; ++crate) {
    const float x = across(random);
    const float z = across(random);
    engine::AppendBox(level, {x, 1.2f * std::sin(x / 9.0f) * std::cos(z / 11.0f) + 0.5f, z}, {0.75f, 0.75f, 0.75f});
  }
  return level;
}

engine::NavBuildSettings CoarseCells() {
  engine::NavBuildSettings settings;
  settings.agentRadius = 0.4f;
  settings.agentHeight = 1.8f;
  settings.cellSize = 0.3f;
  settings.cellHeight = 0.2f;
  return settings;
}

template <class T, void (*Free)(T*)>
struct Freed {
  explicit Freed(T* p) : value(p) {}
  ~Freed() { Free(value); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* value;
};

// Recast's solo-mesh pipeline as its own demo runs it, with the rcConfig those settings give,
// up to a Detour mesh and query ready to use: what NavMesh::Bake does without its checks.
bool BareRecastBake(const NavBuildInput& level, const engine::NavBuildSettings& s) {
  rcContext context;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance * s.cellSize;  // the demo's 6 cells
  cfg.detailSampleMaxError = s.detailSampleMaxError * s.cellHeight;  // and 1 cell height
  const float* verts = &level.vertices[0].x;
  const int nverts = static_cast<int>(level.vertices.size());
  const int* tris = level.indices.data();
  const int ntris = static_cast<int>(level.indices.size() / 3);
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  Freed<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!rcCreateHeightfield(&context, *solid.value, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&context, verts, nverts, tris, areas.data(), ntris, *solid.value, cfg.walkableClimb)) return false;
  rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid.value);
  rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid.value);
  rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid.value);
  Freed<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *solid.value, *compact.value)) return false;
  if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *compact.value)) return false;
  if (!rcBuildDistanceField(&context, *compact.value)) return false;
  if (!rcBuildRegions(&context, *compact.value, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
  Freed<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
  if (!rcBuildContours(&context, *compact.value, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours.value)) return false;
  Freed<rcPolyMesh, rcFreePolyMesh> polys(rcAllocPolyMesh());
  if (!rcBuildPolyMesh(&context, *contours.value, cfg.maxVertsPerPoly, *polys.value)) return false;
  Freed<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!rcBuildPolyMeshDetail(&context, *polys.value, *compact.value, cfg.detailSampleDist, cfg.detailSampleMaxError,
                             *detail.value)) {
    return false;
  }
  rcPolyMesh& pm = *polys.value;
  for (int i = 0; i < pm.npolys; ++i) pm.flags[i] = 1;
  dtNavMeshCreateParams params{};
  params.verts = pm.verts;
  params.vertCount = pm.nverts;
  params.polys = pm.polys;
  params.polyAreas = pm.areas;
  params.polyFlags = pm.flags;
  params.polyCount = pm.npolys;
  params.nvp = pm.nvp;
  params.detailMeshes = detail.value->meshes;
  params.detailVerts = detail.value->verts;
  params.detailVertsCount = detail.value->nverts;
  params.detailTris = detail.value->tris;
  params.detailTriCount = detail.value->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  std::copy(pm.bmin, pm.bmin + 3, params.bmin);
  std::copy(pm.bmax, pm.bmax + 3, params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return false;
  Freed<dtNavMesh, dtFreeNavMesh> mesh(dtAllocNavMesh());
  if (dtStatusFailed(mesh.value->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return false;
  }
  Freed<dtNavMeshQuery, dtFreeNavMeshQuery> query(dtAllocNavMeshQuery());
  return !dtStatusFailed(query.value->init(mesh.value, NavMesh::kQueryNodes));
}

void BakeCoarseCells_EngineOverRecast(benchmark::State& state) {
  const NavBuildInput level = RollingField();
  const engine::NavBuildSettings settings = CoarseCells();
  benchsupport::PairedTimer timer;
  bool ok = true;
  for (auto _ : state) {
    timer.Run([&] { ok = NavMesh::Bake(level, settings).mesh != nullptr && ok; },
              [&] { ok = BareRecastBake(level, settings) && ok; });
  }
  if (!ok) state.SkipWithError("a bake failed");
  timer.Report(state, 1, 1.1);
  state.SetLabel("NavMesh::Bake vs bare Recast + Detour, 100 m mesh level, 0.3 / 0.2 m cells");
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

BENCHMARK(CrowdUpdate_OwnStepSpeedup)->Arg(100)->Arg(400)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeCoarseCells_EngineOverRecast)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeLevel)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCachedLevel)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeFieldWithWalls)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(PrepareFieldMeshes)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SwapCrowd)->Arg(24)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
