// What the scene layer adds on top of the physics world and the navigation crowd: rays asked
// through PhysicsService (which first checks every moving collider's transform) against the same
// rays straight on its world, and the navigation service's frame (settings pushed, crowd update,
// objects moved to their agents) against the bare NavCrowd update of the same agents.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/core/runtime.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/colliders.h"
#include "platform/engine/physics/physics_service.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRayLength = 60.0f;
constexpr int kRayCount = 1024;
constexpr float kHalfSize = 40.0f;

// A runtime on a scratch folder: no saved keys on disk, no log output.
class ScratchRuntime {
 public:
  explicit ScratchRuntime(int maxAgents = 512) : folder_("sf-scene-bench") {
    std::filesystem::create_directories(folder_.path() / "content" / "scenes");
    engine::RuntimeConfig config = benchsupport::QuietRuntimeConfig(folder_.path() / "content");
    config.dataDir = folder_.path() / "data";
    engine::RegisterPhysicsComponents();
    engine::RegisterNavigationComponents();
    runtime = std::make_unique<engine::Runtime>(config);
    physics = runtime->AddService(std::make_unique<engine::PhysicsService>());
    engine::NavCrowdSettings crowd = engine::NavigationService::DefaultCrowdSettings();
    crowd.maxAgents = maxAgents;
    navigation = runtime->AddService(std::make_unique<engine::NavigationService>(*runtime, crowd));
  }
  ~ScratchRuntime() { runtime.reset(); }
  void StartScene(const std::string& json) {
    testsupport::WriteText(folder_.path() / "content" / "scenes" / "Bench.json", json);
    if (!runtime->StartScene("Bench").empty()) std::abort();
  }

  std::unique_ptr<engine::Runtime> runtime;
  engine::PhysicsService* physics = nullptr;
  engine::NavigationService* navigation = nullptr;

 private:
  testsupport::TempFolder folder_;
};

// An 80 x 80 m hall with a static 2 x 3 x 2 m pillar every 10 m, as scene objects.
std::string HallObjects() {
  std::string objects = R"({"name": "Floor", "position": [0, -0.25, 0],
      "components": [{"type": "BoxCollider", "size": [80, 0.5, 80], "isStatic": true}]})";
  for (int x = -3; x <= 3; ++x) {
    for (int z = -3; z <= 3; ++z) {
      objects += R"(, {"name": "Pillar", "position": [)" + std::to_string(10 * x) + ", 1.5, " +
                 std::to_string(10 * z) +
                 R"(], "components": [{"type": "BoxCollider", "size": [2, 3, 2], "isStatic": true}]})";
    }
  }
  return objects;
}

// ---- Rays ------------------------------------------------------------------------------------

struct Ray {
  Vec3 origin;
  Vec3 direction;
};

std::vector<Ray> MakeRays() {
  std::mt19937 random(99);
  std::uniform_real_distribution<float> across(-38.0f, 38.0f);
  std::uniform_real_distribution<float> turn(0.0f, 360.0f);
  std::vector<Ray> rays;
  for (int i = 0; i < kRayCount; ++i) {
    const float yaw = glm::radians(turn(random));
    rays.push_back({{across(random), 1.5f, across(random)}, Vec3{std::sin(yaw), 0, std::cos(yaw)}});
  }
  return rays;
}

// The hall plus `bodies` NPC-sized capsules that follow their transforms (not static).
void StartHallWithBodies(ScratchRuntime& scratch, int bodies) {
  scratch.StartScene("{\"objects\": [" + HallObjects() + "]}");
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-38.0f, 38.0f);
  for (int i = 0; i < bodies; ++i) {
    engine::SceneObject* body = scratch.runtime->CreateObject("Body");
    body->transform().SetPosition({across(random), 1, across(random)});
    auto* capsule = body->AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    capsule->Rebuild();
  }
}

// Both in one loop, timed apart: the service's sync of `bodies` moving colliders per query is the
// difference. `moved` moves every body once per batch of rays, as NPCs walking between queries do.
void RaycastAll_ServiceOverWorld(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  const bool moved = state.range(1) != 0;
  ScratchRuntime scratch;
  StartHallWithBodies(scratch, bodies);
  const std::vector<Ray> rays = MakeRays();
  std::vector<engine::CapsuleCollider*> capsules =
      scratch.runtime->FindObjectsOfType<engine::CapsuleCollider>();
  engine::PhysicsService& physics = *scratch.physics;

  using Clock = std::chrono::steady_clock;
  Clock::duration serviceTime{};
  Clock::duration worldTime{};
  size_t hits = 0;
  float step = 0.01f;
  for (auto _ : state) {
    if (moved) {
      for (engine::CapsuleCollider* capsule : capsules) capsule->transform().Translate({step, 0, 0});
      step = -step;
    }
    const auto t0 = Clock::now();
    for (const Ray& ray : rays) hits += physics.RaycastAll(ray.origin, ray.direction, kRayLength).size();
    const auto t1 = Clock::now();
    for (const Ray& ray : rays) hits += physics.world().RaycastAll(ray.origin, ray.direction, kRayLength).size();
    const auto t2 = Clock::now();
    serviceTime += t1 - t0;
    worldTime += t2 - t1;
  }
  benchmark::DoNotOptimize(hits);
  const double count = double(state.iterations()) * kRayCount;
  state.counters["service_ns_per_ray"] = std::chrono::duration<double, std::nano>(serviceTime).count() / count;
  state.counters["world_ns_per_ray"] = std::chrono::duration<double, std::nano>(worldTime).count() / count;
  state.counters["overhead_ratio"] = double(serviceTime.count()) / double(worldTime.count());
  state.SetLabel(std::to_string(bodies) + (moved ? " moving bodies, moved every batch" : " moving bodies, at rest"));
}
BENCHMARK(RaycastAll_ServiceOverWorld)
    ->Args({0, 0})
    ->Args({50, 0})
    ->Args({200, 0})
    ->Args({50, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

// ---- Crowd -----------------------------------------------------------------------------------

// The hall with navigation and `count` NavAgent objects walking seeded trips across it.
std::vector<engine::NavAgent*> StartHallWithAgents(ScratchRuntime& scratch, int count) {
  scratch.StartScene("{\"objects\": [" + HallObjects() + R"(], "settings": {"navigation": {"agentRadius": 0.5}}})");
  engine::NavMesh* mesh = scratch.navigation->mesh();
  if (mesh == nullptr) std::abort();
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(-kHalfSize + 1, kHalfSize - 1);
  auto onMesh = [&] {
    for (;;) {
      if (const auto found = mesh->FindNearest({coordinate(random), 0, coordinate(random)}, {0.5f, 2, 0.5f})) {
        return found->position;
      }
    }
  };
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* npc = scratch.runtime->CreateObject("Npc");
    npc->transform().SetPosition(onMesh());
    agents.push_back(npc->AddComponent<engine::NavAgent>());
    if (!agents.back()->SetDestination(onMesh())) std::abort();
  }
  scratch.runtime->Frame(kFrame);  // fixes the frame time the service reads
  return agents;
}

// One frame of the navigation service: every agent's settings checked, the crowd updated, every
// object moved to its agent.
void NavigationServiceFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchRuntime scratch(count);
  const std::vector<engine::NavAgent*> agents = StartHallWithAgents(scratch, count);
  for (auto _ : state) scratch.navigation->AfterUpdate(*scratch.runtime);
  int arrived = 0;
  for (const engine::NavAgent* agent : agents) arrived += agent->hasArrived() ? 1 : 0;
  state.counters["arrived"] = arrived;
}

// The same agents, the crowd alone.
void NavCrowdUpdateOfSceneAgents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchRuntime scratch(count);
  StartHallWithAgents(scratch, count);
  for (auto _ : state) scratch.navigation->crowd()->Update(kFrame);
}

BENCHMARK(NavigationServiceFrame)->Arg(100)->Arg(500)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(NavCrowdUpdateOfSceneAgents)->Arg(100)->Arg(500)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
