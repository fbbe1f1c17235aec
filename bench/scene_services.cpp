// What the scene layer adds on top of the physics world and the navigation crowd: rays asked
// through PhysicsService (which first pushes the colliders moved since the last query) against
// the same rays straight on its world, timed in one loop (bench/paired_timing.h), and the
// navigation service's frame (settings pushed, crowd update, objects moved to their agents)
// against the bare NavCrowd update of the same agents.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"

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

// The service's rays against the world's: with bodies at rest the difference is what a query
// pays for colliders it need not push; `moved` moves every body once per batch of rays (outside
// the timing), as NPCs walking between queries do, so the service's first ray pushes them all.
void RaycastAll_ServiceOverWorld(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  const bool moved = state.range(1) != 0;
  ScratchRuntime scratch;
  StartHallWithBodies(scratch, bodies);
  const std::vector<Ray> rays = MakeRays();
  std::vector<engine::CapsuleCollider*> capsules =
      scratch.runtime->FindObjectsOfType<engine::CapsuleCollider>();
  engine::PhysicsService& physics = *scratch.physics;
  physics.SyncTransforms();

  benchsupport::PairedTimer timer;
  size_t hits = 0;
  float step = 0.01f;
  for (auto _ : state) {
    if (moved) {
      for (engine::CapsuleCollider* capsule : capsules) capsule->transform().Translate({step, 0, 0});
      step = -step;
    }
    timer.Run(
        [&] {
          for (const Ray& ray : rays) hits += physics.RaycastAll(ray.origin, ray.direction, kRayLength).size();
        },
        [&] {
          for (const Ray& ray : rays) hits += physics.world().RaycastAll(ray.origin, ray.direction, kRayLength).size();
        });
  }
  benchmark::DoNotOptimize(hits);
  timer.Report(state, kRayCount);
  state.SetLabel(std::to_string(bodies) + (moved ? " bodies, all moved every batch" : " bodies at rest"));
}
BENCHMARK(RaycastAll_ServiceOverWorld)
    ->Args({0, 0})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// A sight line (Linecast, eye to eye at 1.6 m) through the service with 1,000 NPC bodies at
// rest, against the same line on the bare physics world.
void SightRay_ServiceOverWorld(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  ScratchRuntime scratch;
  StartHallWithBodies(scratch, bodies);
  std::mt19937 random(21);
  std::uniform_real_distribution<float> across(-38.0f, 38.0f);
  std::vector<std::pair<Vec3, Vec3>> lines;
  for (int i = 0; i < kRayCount; ++i) {
    lines.emplace_back(Vec3{across(random), 1.6f, across(random)}, Vec3{across(random), 1.6f, across(random)});
  }
  engine::PhysicsService& physics = *scratch.physics;
  physics.SyncTransforms();
  benchsupport::PairedTimer timer;
  size_t blocked = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          for (const auto& [eye, target] : lines) blocked += physics.Linecast(eye, target).has_value();
        },
        [&] {
          for (const auto& [eye, target] : lines) blocked += physics.world().Linecast(eye, target).has_value();
        });
  }
  benchmark::DoNotOptimize(blocked);
  timer.Report(state, kRayCount, 1.1);
  state.SetLabel("Linecast through PhysicsService vs its bare world, " + std::to_string(bodies) + " bodies at rest");
}
BENCHMARK(SightRay_ServiceOverWorld)->Arg(1000)->Unit(benchmark::kMillisecond);

// What a move costs now that colliders hear of it: 1,000 objects written once each, then the
// sync a query would make, per object; with a capsule on each object or none.
void TransformWriteAndSync(benchmark::State& state) {
  const bool colliders = state.range(0) != 0;
  ScratchRuntime scratch;
  scratch.StartScene(R"({"objects": []})");
  std::vector<engine::Transform*> transforms;
  for (int i = 0; i < 1000; ++i) {
    engine::SceneObject* body = scratch.runtime->CreateObject("Body");
    if (colliders) body->AddComponent<engine::CapsuleCollider>();
    transforms.push_back(&body->transform());
  }
  float x = 0;
  for (auto _ : state) {
    x = x > 10 ? 0 : x + 0.01f;
    // Spread over a 64 x 64 m square, 2 m apart: no two bodies touch.
    for (size_t i = 0; i < transforms.size(); ++i) {
      transforms[i]->SetPosition({x + 2.0f * static_cast<float>(i % 32), 1, 2.0f * static_cast<float>(i / 32)});
    }
    scratch.physics->SyncTransforms();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
  state.SetLabel(colliders ? "per 1,000 objects with a capsule each" : "per 1,000 objects, no collider");
}
BENCHMARK(TransformWriteAndSync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
