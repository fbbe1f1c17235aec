// Ray throughput of the physics world next to the same rays asked of Bullet directly, each pair
// timed in one loop (bench/paired_timing.h):
// - on a level of triangle meshes, where both sides run Bullet's own mesh ray test, the ratio
//   is the wrapper's overhead (masks, ignore pairs, one hit per collider, sorting);
// - on the same level built of boxes, where the engine's exact analytic box test replaces
//   Bullet's convex caster: two algorithms, so that ratio is a speed-up, named so.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_world.h"
#include "bench/paired_timing.h"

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

// A box as 8 corners and 12 triangles wound outwards, in world space.
struct BoxMesh {
  std::array<Vec3, 8> vertices;
  std::array<int, 36> indices;
};

BoxMesh MeshOf(const Box& box) {
  BoxMesh mesh;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 sign{corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
    mesh.vertices[size_t(corner)] = box.center + sign * box.halfExtents;
  }
  // Per face (-x, +x, -y, +y, -z, +z) four corners, counter-clockwise seen from outside.
  constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  size_t next = 0;
  for (const auto& face : kFaces) {
    for (const int corner : {face[0], face[1], face[2], face[0], face[2], face[3]}) mesh.indices[next++] = corner;
  }
  return mesh;
}

// The level's boxes as one triangle-mesh collider each, as an imported level arrives.
class EngineMeshLevel {
 public:
  explicit EngineMeshLevel(const std::vector<Box>& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i) {
      const BoxMesh mesh = MeshOf(boxes[i]);
      engine::MeshShape shape;
      shape.vertices.assign(mesh.vertices.begin(), mesh.vertices.end());
      shape.indices.assign(mesh.indices.begin(), mesh.indices.end());
      engine::ColliderDesc desc;
      desc.shape = std::move(shape);
      desc.layer = int(i % 4);
      world.AddCollider(desc);
    }
  }
  engine::PhysicsWorld world;
};

// The same meshes straight on Bullet: one BVH triangle mesh per box.
class BulletMeshLevel {
 public:
  explicit BulletMeshLevel(const std::vector<Box>& boxes) {
    for (const Box& box : boxes) {
      const BoxMesh mesh = MeshOf(box);
      auto& part = parts.emplace_back(std::make_unique<Part>());
      for (const Vec3& v : mesh.vertices) part->vertices.insert(part->vertices.end(), {v.x, v.y, v.z});
      part->indices.assign(mesh.indices.begin(), mesh.indices.end());
      part->array = std::make_unique<btTriangleIndexVertexArray>(12, part->indices.data(), int(3 * sizeof(int)), 8,
                                                                 part->vertices.data(), int(3 * sizeof(btScalar)));
      part->shape = std::make_unique<btBvhTriangleMeshShape>(part->array.get(), true);
      part->object.setCollisionShape(part->shape.get());
      world.addCollisionObject(&part->object);
    }
  }
  ~BulletMeshLevel() {
    for (auto& part : parts) world.removeCollisionObject(&part->object);
  }
  int RaycastAll(const Ray& ray) {
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const Vec3 end = ray.origin + ray.direction * kRayLength;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::AllHitsRayResultCallback callback(from, to);
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // as the engine asks
    world.rayTest(from, to, callback);
    return callback.m_collisionObjects.size();
  }
  bool Raycast(const Ray& ray) {
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const Vec3 end = ray.origin + ray.direction * kRayLength;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, to, callback);
    return callback.hasHit();
  }

  struct Part {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;
  };
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<std::unique_ptr<Part>> parts;
};

// The wrapper's overhead: every hit along the ray, on meshes, both through Bullet's mesh test.
void MeshRaycastAll_EngineOverBullet(benchmark::State& state) {
  EngineMeshLevel engineLevel(Level());
  BulletMeshLevel bulletLevel(Level());
  benchsupport::PairedTimer timer;
  size_t engineHits = 0;
  size_t bulletHits = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          for (const Ray& ray : Rays()) {
            engineHits += engineLevel.world.RaycastAll(ray.origin, ray.direction, kRayLength).size();
          }
        },
        [&] {
          for (const Ray& ray : Rays()) bulletHits += size_t(bulletLevel.RaycastAll(ray));
        });
  }
  benchmark::DoNotOptimize(engineHits + bulletHits);
  timer.Report(state, kRayCount);
  // Bullet's raw count holds both faces of each mesh and edge duplicates; ours one per collider.
  state.counters["hits_per_ray"] = double(engineHits) / double(state.iterations() * kRayCount);
  state.SetLabel("RaycastAll on 201 mesh colliders vs Bullet rayTest");
}
BENCHMARK(MeshRaycastAll_EngineOverBullet)->Unit(benchmark::kMillisecond);

// The same for the nearest hit only.
void MeshRaycast_EngineOverBullet(benchmark::State& state) {
  EngineMeshLevel engineLevel(Level());
  BulletMeshLevel bulletLevel(Level());
  benchsupport::PairedTimer timer;
  size_t hits = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          for (const Ray& ray : Rays()) hits += engineLevel.world.Raycast(ray.origin, ray.direction, kRayLength).has_value();
        },
        [&] {
          for (const Ray& ray : Rays()) hits += bulletLevel.Raycast(ray);
        });
  }
  benchmark::DoNotOptimize(hits);
  timer.Report(state, kRayCount);
  state.SetLabel("Raycast on 201 mesh colliders vs Bullet closest hit");
}
BENCHMARK(MeshRaycast_EngineOverBullet)->Unit(benchmark::kMillisecond);

// Boxes: the engine's analytic slab test against Bullet's default convex caster on btBoxShape.
// Different algorithms, so the ratio is the speed-up the analytic test buys, not an overhead.
void BoxRaycastAll_AnalyticSpeedup(benchmark::State& state) {
  EngineLevel engineLevel(Level());
  BulletLevel bulletLevel(Level());
  benchsupport::PairedTimer timer;
  size_t hits = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          for (const Ray& ray : Rays()) hits += engineLevel.world.RaycastAll(ray.origin, ray.direction, kRayLength).size();
        },
        [&] {
          for (const Ray& ray : Rays()) hits += size_t(bulletLevel.RaycastAll(ray, 0));
        });
  }
  benchmark::DoNotOptimize(hits);
  timer.Report(state, kRayCount);
  state.SetLabel("speed-up: analytic box test vs Bullet's convex caster, 201 boxes");
}
BENCHMARK(BoxRaycastAll_AnalyticSpeedup)->Unit(benchmark::kMillisecond);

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
