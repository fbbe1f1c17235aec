// Ray and sweep throughput of the physics world on a box-built level, next to the same rays
// asked of Bullet directly, so the cost of the engine's rules (masks, ignore pairs, one hit per
// collider, sorting) and the gain of its exact box and sphere ray tests read as a ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_world.h"

namespace {

using engine::Vec3;

struct Box {
  Vec3 center;
  Vec3 halfExtents;
};

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit
};

constexpr float kRayLength = 60.0f;
constexpr int kRayCount = 1024;

// A 60 m square arena: floor, four walls and a 14 x 14 grid of crates and pillars (201 boxes).
std::vector<Box> MakeLevel() {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> size(0.3f, 1.2f);
  std::uniform_real_distribution<float> height(0.4f, 3.0f);
  std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
  std::vector<Box> boxes = {
      {{0, -0.5f, 0}, {30, 0.5f, 30}},  {{0, 2, 30.5f}, {30, 2, 0.5f}}, {{0, 2, -30.5f}, {30, 2, 0.5f}},
      {{30.5f, 2, 0}, {0.5f, 2, 30}},   {{-30.5f, 2, 0}, {0.5f, 2, 30}},
  };
  for (int x = 0; x < 14; ++x) {
    for (int z = 0; z < 14; ++z) {
      const float h = height(random);
      boxes.push_back({{-26.0f + 4.0f * x + jitter(random), h, -26.0f + 4.0f * z + jitter(random)},
                       {size(random), h, size(random)}});
    }
  }
  return boxes;
}

// Shots from head height in every direction, slightly up or down, as weapons and sight lines fire.
std::vector<Ray> MakeRays() {
  std::mt19937 random(99);
  std::uniform_real_distribution<float> across(-28.0f, 28.0f);
  std::uniform_real_distribution<float> turn(0.0f, 360.0f);
  std::uniform_real_distribution<float> tilt(-0.15f, 0.15f);
  std::vector<Ray> rays;
  for (int i = 0; i < kRayCount; ++i) {
    const float yaw = glm::radians(turn(random));
    rays.push_back({{across(random), 1.6f, across(random)},
                    engine::Normalized(Vec3{std::sin(yaw), tilt(random), std::cos(yaw)})});
  }
  return rays;
}

class EngineLevel {
 public:
  explicit EngineLevel(const std::vector<Box>& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i) {
      engine::ColliderDesc desc;
      desc.shape = engine::BoxShape{boxes[i].halfExtents};
      desc.position = boxes[i].center;
      desc.layer = int(i % 4);
      world.AddCollider(desc);
    }
  }
  engine::PhysicsWorld world;
};

// The same boxes straight on Bullet, as a program without the engine's layer would set it up.
class BulletLevel {
 public:
  explicit BulletLevel(const std::vector<Box>& boxes) {
    for (const Box& box : boxes) {
      shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(box.halfExtents.x, box.halfExtents.y, box.halfExtents.z)));
      objects.emplace_back(std::make_unique<btCollisionObject>());
      objects.back()->setCollisionShape(shapes.back().get());
      objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                                    btVector3(box.center.x, box.center.y, box.center.z)));
      world.addCollisionObject(objects.back().get());
    }
  }
  ~BulletLevel() {
    for (auto& object : objects) world.removeCollisionObject(object.get());
  }
  // Number of (unsorted, possibly duplicated) hits Bullet reports.
  int RaycastAll(const Ray& ray, unsigned flags) {
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const Vec3 end = ray.origin + ray.direction * kRayLength;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::AllHitsRayResultCallback callback(from, to);
    callback.m_flags = flags;
    world.rayTest(from, to, callback);
    return callback.m_collisionObjects.size();
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

const std::vector<Box>& Level() {
  static const std::vector<Box> boxes = MakeLevel();
  return boxes;
}

const std::vector<Ray>& Rays() {
  static const std::vector<Ray> rays = MakeRays();
  return rays;
}

void BM_RaycastAll_Engine(benchmark::State& state) {
  EngineLevel level(Level());
  size_t hits = 0;
  for (auto _ : state) {
    for (const Ray& ray : Rays()) {
      hits += level.world.RaycastAll(ray.origin, ray.direction, kRayLength).size();
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRayCount);
  state.counters["hits_per_ray"] = double(hits) / double(state.iterations() * kRayCount);
}
BENCHMARK(BM_RaycastAll_Engine);

// Bullet's default ray caster (sub-simplex) and the GJK caster the engine uses for exact faces.
void BM_RaycastAll_Bullet(benchmark::State& state) {
  BulletLevel level(Level());
  const unsigned flags = state.range(0) ? unsigned(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest) : 0u;
  size_t hits = 0;
  for (auto _ : state) {
    for (const Ray& ray : Rays()) hits += level.RaycastAll(ray, flags);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRayCount);
  state.counters["hits_per_ray"] = double(hits) / double(state.iterations() * kRayCount);
  state.SetLabel(state.range(0) ? "gjk caster (as the engine)" : "default caster");
}
BENCHMARK(BM_RaycastAll_Bullet)->Arg(0)->Arg(1);

// Both in one loop, timed apart, so the ratio is measured under the same conditions. The
// Bullet side is the plain call (default caster, no sorting or de-duplication).
void BM_RaycastAll_EngineOverBullet(benchmark::State& state) {
  EngineLevel engineLevel(Level());
  BulletLevel bulletLevel(Level());
  using Clock = std::chrono::steady_clock;
  Clock::duration engineTime{};
  Clock::duration bulletTime{};
  size_t hits = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Ray& ray : Rays()) hits += engineLevel.world.RaycastAll(ray.origin, ray.direction, kRayLength).size();
    const auto t1 = Clock::now();
    for (const Ray& ray : Rays()) {
      hits += bulletLevel.RaycastAll(ray, 0);
    }
    const auto t2 = Clock::now();
    engineTime += t1 - t0;
    bulletTime += t2 - t1;
  }
  benchmark::DoNotOptimize(hits);
  const double rays = double(state.iterations()) * kRayCount;
  state.counters["engine_ns_per_ray"] = std::chrono::duration<double, std::nano>(engineTime).count() / rays;
  state.counters["bullet_ns_per_ray"] = std::chrono::duration<double, std::nano>(bulletTime).count() / rays;
  state.counters["overhead_ratio"] = double(engineTime.count()) / double(bulletTime.count());
}
BENCHMARK(BM_RaycastAll_EngineOverBullet);

void BM_Raycast_Engine(benchmark::State& state) {
  EngineLevel level(Level());
  size_t hits = 0;
  for (auto _ : state) {
    for (const Ray& ray : Rays()) hits += level.world.Raycast(ray.origin, ray.direction, kRayLength).has_value();
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRayCount);
}
BENCHMARK(BM_Raycast_Engine);

void BM_SphereCast_Engine(benchmark::State& state) {
  EngineLevel level(Level());
  size_t hits = 0;
  for (auto _ : state) {
    for (const Ray& ray : Rays()) {
      hits += level.world.SphereCast(ray.origin, 0.3f, ray.direction, kRayLength).has_value();
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRayCount);
}
BENCHMARK(BM_SphereCast_Engine);

}  // namespace

BENCHMARK_MAIN();
