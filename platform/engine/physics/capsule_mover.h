#pragma once
// The player's movement: an upright capsule moved by sweeps through a PhysicsWorld. It slides
// along walls, steps up low ledges, stands on walkable slopes and slides off steeper ones, and
// keeps a thin skin of space between itself and the level.
//
// The mover does not integrate gravity or jumping: the caller keeps the velocity and passes the
// displacement of this frame (velocity * dt) to Move. Its capsule is a collider in the world on
// the layer given in the settings, so rays and other queries hit it; the mover's own sweeps
// skip it and every collider it has been told to ignore (PhysicsWorld::IgnoreCollision with
// collider()).

#include <cstdint>
#include <optional>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"
#include "platform/engine/physics/physics_world.h"

namespace engine {

struct CapsuleMoverSettings {
  float radius = 0.5f;           // m, > 0
  float height = 2.0f;           // m, tip to tip, raised to 2 * radius when smaller
  Vec3 center{0, 0, 0};          // capsule centre relative to the mover's position, m
  float stepOffset = 0.3f;       // highest ledge (m) climbed without jumping
  float slopeLimit = 45.0f;      // steepest slope (degrees from flat) it stands on and walks up
  float skinWidth = 0.01f;       // gap (m) kept between the capsule and what it touches
  float groundProbe = 0.05f;     // how far below the skin (m) ground still counts as under it
  int layer = 0;                 // the capsule collider's layer
  LayerMask collisionMask = kAllLayers;  // layers that block the mover
  void* owner = nullptr;         // handed back by queries that hit the capsule
  uint64_t userId = 0;
};

// Which parts of the capsule touched something during the last Move (bit set).
enum CollisionFlags : uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1u << 0,
  kCollidedAbove = 1u << 1,
  kCollidedBelow = 1u << 2,
};

class CapsuleMover {
 public:
  // Adds the capsule collider to `world` at `position`. Throws std::invalid_argument for
  // settings the world refuses (non-positive radius, layer outside [0, 31]).
  CapsuleMover(PhysicsWorld& world, const Vec3& position, const CapsuleMoverSettings& settings = {});
  // Removes the capsule collider from the world.
  ~CapsuleMover();
  CapsuleMover(const CapsuleMover&) = delete;
  CapsuleMover& operator=(const CapsuleMover&) = delete;

  // Moves by `displacement` (m) as far as the level allows and returns the CollisionFlags bits.
  // A non-finite displacement counts as zero. `deltaTime` (s) is this frame's length, used only
  // for velocity(); <= 0 leaves it zero.
  uint32_t Move(const Vec3& displacement, float deltaTime);

  // Teleports without sweeping (spawn points, respawn), pushes itself out of what it was put
  // into (a spawn point sunk into the floor stands on it), then re-tests the ground and clears
  // the flags and the fall in progress: a teleport is never a landing. Throws
  // std::invalid_argument for a non-finite position.
  void SetPosition(const Vec3& position);

  Vec3 position() const { return position_; }
  // On ground it can stand on (not steeper than the limit) within skinWidth + groundProbe below.
  // A Move that ends this close to such ground without rising settles onto it.
  // Standing means the support is under the capsule's footprint: a walkable face, or an edge
  // within a quarter radius of the bottom centre. An edge further out still holds a capsule that
  // is not moving away from it (stepping up, standing still), or one walking down onto ground at
  // most stepOffset below its bottom (a stair); a capsule walking off a higher ledge drops as soon
  // as its middle is past the edge instead of rolling down over it.
  bool isGrounded() const { return grounded_; }
  uint32_t collisionFlags() const { return flags_; }
  // Distance moved by the last Move over its deltaTime, m/s.
  Vec3 velocity() const { return velocity_; }
  // True after the Move that turned airborne into grounded; fallDistance() is the height (m)
  // dropped from the highest point since it last stood on ground (or was teleported) to the
  // landing: a walk off a 1 m ledge is 1 m, a jump back onto the same floor its apex height.
  bool landed() const { return landed_; }
  float fallDistance() const { return fallDistance_; }

  ColliderHandle collider() const { return collider_; }
  const CapsuleMoverSettings& settings() const { return settings_; }

 private:
  struct StraightMove {
    float moved = 0;       // m
    bool blocked = false;  // something lies within the motion plus the skin
    QueryHit hit;
  };

  Vec3 CapsuleCentre(const Vec3& position) const { return position + settings_.center; }
  bool IsWalkable(const Vec3& normal) const;
  // Whether the sweep contact `hit` holds up the capsule at `position` while it moves by the
  // horizontal `heading` (m; zero for standing still). `mayStepDown`: it was on the ground and is
  // not rising, so a stair below lets it keep rolling down an edge it is leaving.
  bool StandsOn(const QueryHit& hit, const Vec3& position, const Vec3& heading,
                bool mayStepDown) const;
  // Walkable ground under the capsule's bottom centre no more than stepOffset down.
  bool StairBelow(const Vec3& position) const;
  // Nearest blocking hit of the capsule moved from `position` by `distance` along unit `direction`.
  bool Cast(const Vec3& position, const Vec3& direction, float distance, QueryHit& hit) const;
  // Moves along `motion`, stopping a skin short of the first hit.
  StraightMove MoveStraight(Vec3& position, const Vec3& motion) const;
  void SlideAcross(Vec3& position, const Vec3& motion, uint32_t& flags) const;
  // Where a downward pass ended up resting, if on anything.
  struct Landing {
    bool touched = false;    // came to rest on (or slid along) something
    bool standable = false;  // that something can be stood on
    float contactY = 0;      // height of the supporting contact point, m
  };
  // Drops by `distance`, or up to `distance + snap` onto standable ground when snapping; ground
  // too steep to stand on turns the rest of the drop into a slide down it. `heading` as in StandsOn.
  Landing Descend(Vec3& position, float distance, float snap, const Vec3& heading,
                  uint32_t& flags) const;
  // One try of the whole move; `stepUp` > 0 tries it lifted over a possible step. False when the
  // step turned out not to be one (too high, or onto ground it cannot stand on).
  bool Attempt(const Vec3& start, const Vec3& displacement, float stepUp, bool snap, Vec3& end,
               uint32_t& flags) const;
  // Distance (m) from the capsule down to standable ground within the skin and probe reach.
  std::optional<float> GroundBelow(const Vec3& position, const Vec3& heading, bool mayStepDown) const;
  void Depenetrate();
  void PlaceCollider();
  void TrackFall(const Vec3& start, bool wasGrounded);

  PhysicsWorld& world_;  // outlives the mover
  CapsuleMoverSettings settings_;
  ColliderHandle collider_{};
  float cosSlopeLimit_ = 0;

  Vec3 position_{0, 0, 0};
  Vec3 velocity_{0, 0, 0};
  uint32_t flags_ = kCollidedNone;
  bool grounded_ = false;
  bool landed_ = false;
  float fallDistance_ = 0;
  float airPeak_ = 0;  // highest y since leaving the ground
};

}  // namespace engine
