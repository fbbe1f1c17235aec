#pragma once
// Plain data shared by the physics world, its queries and the capsule mover.
//
// Units: metres, seconds, degrees. Frame: y up, z forward (see math.h).

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

// ---- Layers ----------------------------------------------------------------------------------

// A collider sits on one layer in [0, 31]; a mask is the set of layers a query or mover sees.
using LayerMask = uint32_t;
constexpr int kLayerCount = 32;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) { return LayerMask{1} << layer; }

// ---- Handles ---------------------------------------------------------------------------------

// Names one collider of one world. A removed collider's handle stays invalid forever (its slot's
// generation moves on), so a stale handle reads as "no collider" instead of naming a newcomer.
struct ColliderHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live collider; the default handle is null

  bool IsNull() const { return generation == 0; }
  bool operator==(const ColliderHandle&) const = default;
  auto operator<=>(const ColliderHandle&) const = default;
};

// ---- Shapes ------------------------------------------------------------------------------------

// Axis-aligned in the collider's own frame; each half extent > 0.
struct BoxShape {
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
};

struct SphereShape {
  float radius = 0.5f;  // > 0
};

// Along the collider's local y axis. `height` runs tip to tip and is raised to 2 * radius when
// smaller (the capsule is then a sphere).
struct CapsuleShape {
  float radius = 0.5f;  // > 0
  float height = 2.0f;  // >= 0
};

// Static triangle soup: every three indices name one triangle. Both faces of a triangle block
// queries (level art winds triangles either way, and a wall must stop shots from both sides).
struct MeshShape {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // size a non-zero multiple of 3, each < vertices.size()
};

using ColliderShape = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape>;

// Everything that defines a collider. The shape is placed at position + rotation * (scale *
// center). Scale stretches a box and a mesh per axis; a sphere takes the largest |scale|
// component as its radius factor, a capsule takes |scale.y| for its height and the larger of
// |scale.x|, |scale.z| for its radius (it stays round). Scale components must not be 0.
struct ColliderDesc {
  ColliderShape shape = BoxShape{};
  Vec3 center{0, 0, 0};     // local offset of the shape from the pose, m (before scale)
  Vec3 position{0, 0, 0};   // world position of the pose, m
  Quat rotation = kIdentity;
  Vec3 scale{1, 1, 1};
  int layer = 0;            // [0, 31]
  bool isTrigger = false;   // triggers report overlaps and are skipped by queries by default
  bool enabled = true;      // a disabled collider is invisible to queries, movers and triggers
  void* owner = nullptr;    // opaque to physics, handed back in hits and events
  uint64_t userId = 0;      // opaque to physics, handed back in hits and events
};

// ---- Queries -------------------------------------------------------------------------------

// What a query skips beyond its layer mask.
struct QueryOptions {
  // Trigger colliders count as hits only when set.
  bool hitTriggers = false;
  // The query is made on behalf of this collider (a mover's capsule, an NPC's body): it does not
  // hit that collider, nor any collider it has been told to ignore (IgnoreCollision).
  ColliderHandle ignoreFor{};
};

// One hit of a ray or a shape sweep.
struct QueryHit {
  Vec3 point{0, 0, 0};   // on the surface that was hit, world space
  Vec3 normal{0, 0, 0};  // unit surface normal at the point, facing back towards the query
  float distance = 0;    // along the query direction, m: from the origin (rays) or the distance
                         // the swept shape's centre travels before touching (sweeps)
  ColliderHandle collider{};
  void* owner = nullptr;
  uint64_t userId = 0;
};

constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// ---- Triggers ------------------------------------------------------------------------------

enum class TriggerEventKind { Enter, Exit };

// A tracked collider (`other`) started or stopped overlapping a trigger collider.
struct TriggerEvent {
  TriggerEventKind kind = TriggerEventKind::Enter;
  ColliderHandle trigger{};
  ColliderHandle other{};
  void* triggerOwner = nullptr;
  void* otherOwner = nullptr;
};

}  // namespace engine
