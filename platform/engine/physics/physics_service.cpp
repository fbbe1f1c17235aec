/*
 * Keeps the physics world in step with scene transforms, answers casts in terms of components and
 * turns trigger events into listener calls. A transform write puts its collider on moved_, and
 * SyncTransforms empties that list at the start of every cast and fixed step, so both see current
 * poses. World hits and events carry an untyped owner, which is treated as a Collider only when
 * the user id marks it as one. A collider's movedSlot_ must match its index in moved_, or be -1
 * when it is not listed.
 */
#include "platform/engine/physics/physics_service.h"

#include "platform/engine/physics/character_controller.h"
#include "platform/engine/physics/colliders.h"

namespace engine {

// ---- Keeping colliders current ---------------------------------------------------------------

void PhysicsService::StartFollowing(Collider& collider) {
  // Repeated calls register one observer, which the single RemoveObserver in StopFollowing then
  // matches.
  if (collider.following_) return;
  collider.following_ = true;
  collider.transform().AddObserver(collider);
}

void PhysicsService::StopFollowing(Collider& collider) {
  if (!collider.following_) return;
  collider.following_ = false;
  collider.transform().RemoveObserver(collider);
  if (collider.movedSlot_ < 0) return;
  const auto slot = static_cast<size_t>(collider.movedSlot_);
  // Fills the gap with the last entry instead of shifting the rest. Removing A from [A, B, C] puts
  // C in slot 0, sets C's movedSlot_ to 0 and leaves [C, B].
  moved_[slot] = moved_.back();
  moved_[slot]->movedSlot_ = static_cast<int>(slot);
  moved_.pop_back();
  // Has to come last: when the collider is itself the final entry, the lines above write its old
  // slot back into it.
  collider.movedSlot_ = -1;
}

// The collider must not be listed already, which OnTransformChanged checks. A second entry would
// be beyond the one slot it remembers, and StopFollowing would leave a pointer behind.
void PhysicsService::MarkMoved(Collider& collider) {
  collider.movedSlot_ = static_cast<int>(moved_.size());
  moved_.push_back(&collider);
}

void PhysicsService::SyncTransforms() {
  // Each one leaves the list before it is pushed, so a push that writes a transform (or a
  // collider that refuses its pose) cannot lose a mark made meanwhile.
  while (!moved_.empty()) {
    Collider* collider = moved_.back();
    moved_.pop_back();
    collider->movedSlot_ = -1;
    // Unforced, so only differences are pushed. A CharacterController compares with the position
    // it last wrote itself, and its own Move is therefore not taken for a teleport.
    collider->FollowTransform(world_, false);
  }
}

// ---- Fixed step and triggers -----------------------------------------------------------------

void PhysicsService::FixedStep(Runtime&, float) {
  // The order matters: overlaps are computed from current poses, and delivery reads the events
  // that update produced. Objects moved by listeners are picked up by the next sync.
  SyncTransforms();
  world_.UpdateTriggers();
  DeliverTriggerEvents();
}

namespace {

void Notify(Collider& self, Collider& other, TriggerEventKind kind) {
  const auto& components = self.object().components();
  // By index: a listener may add components to its object.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* component = components[i].get();
    // Tested when its turn comes, so a component switched off by an earlier listener in this loop
    // is skipped.
    if (!component->isActiveAndEnabled()) continue;
    // TriggerListener is not a base of Component, so only a runtime cast can find it on the
    // object.
    auto* listener = dynamic_cast<TriggerListener*>(component);
    if (listener == nullptr) continue;
    if (kind == TriggerEventKind::Enter) {
      listener->OnTriggerEnter(other);
    } else {
      listener->OnTriggerExit(other);
    }
  }
}

// Gives null for a collider that has left the world or was not made by a component, without
// touching the owner pointer.
Collider* ComponentOf(void* owner, ColliderHandle handle, const PhysicsWorld& world) {
  const ColliderDesc* desc = world.Describe(handle);
  if (desc == nullptr || desc->userId != PhysicsService::kComponentColliderId) return nullptr;
  // The pointer must have been stored as a Collider*, which is why CharacterController casts
  // itself to that type before handing it over.
  return static_cast<Collider*>(owner);
}

}  // namespace

void PhysicsService::DeliverTriggerEvents() {
  // Copied into handles first: a listener may disable or destroy colliders while we deliver.
  pendingTriggers_.clear();
  for (const TriggerEvent& event : world_.TriggerEvents()) {
    Collider* trigger = ComponentOf(event.triggerOwner, event.trigger, world_);
    Collider* other = ComponentOf(event.otherOwner, event.other, world_);
    if (trigger == nullptr || other == nullptr) continue;
    pendingTriggers_.push_back({event.kind, trigger, other});
  }
  for (const PendingTrigger& pending : pendingTriggers_) {
    Collider* trigger = pending.trigger.get();
    Collider* other = pending.other.get();
    if (trigger == nullptr || other == nullptr) continue;
    Notify(*trigger, *other, pending.kind);
    // Fetched again because the listeners just called may have destroyed either collider. In that
    // case the other object is not notified.
    trigger = pending.trigger.get();
    other = pending.other.get();
    if (trigger == nullptr || other == nullptr) continue;
    Notify(*other, *trigger, pending.kind);
  }
}

// ---- Queries ---------------------------------------------------------------------------------

QueryOptions PhysicsService::ToWorld(const PhysicsQueryOptions& options) const {
  QueryOptions world;
  world.hitTriggers = options.hitTriggers;
  if (options.ignoreFor != nullptr) world.ignoreFor = options.ignoreFor->handle();
  return world;
}

PhysicsHit PhysicsService::ToHit(const QueryHit& hit) const {
  PhysicsHit out;
  ToHit(hit, out);
  return out;
}

// Leaves collider, object and transform untouched when the hit is not a component's, so the caller
// has to pass a freshly made hit.
void PhysicsService::ToHit(const QueryHit& hit, PhysicsHit& out) const {
  out.point = hit.point;
  out.normal = hit.normal;
  out.distance = hit.distance;
  if (hit.userId == kComponentColliderId) {
    out.collider = static_cast<Collider*>(hit.owner);
    out.object = &out.collider->object();
    out.transform = &out.collider->transform();
  }
}

// The returned span views hits_, which the next RaycastAll clears and refills. Use or copy the
// results before calling it again, also from code run while looping over them.
std::span<const PhysicsHit> PhysicsService::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                       float maxDistance, LayerMask layerMask,
                                                       const PhysicsQueryOptions& options) {
  SyncTransforms();
  hits_.clear();
  for (const QueryHit& hit : world_.RaycastAll(origin, direction, maxDistance, layerMask, ToWorld(options))) {
    // Written in its place: a hit built on the stack and copied in stalls on its own partly
    // written bytes.
    ToHit(hit, hits_.emplace_back());
  }
  return hits_;
}

std::optional<PhysicsHit> PhysicsService::Raycast(const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, LayerMask layerMask,
                                                  const PhysicsQueryOptions& options) {
  SyncTransforms();
  const std::optional<QueryHit> hit = world_.Raycast(origin, direction, maxDistance, layerMask, ToWorld(options));
  if (!hit) return std::nullopt;
  return ToHit(*hit);
}

std::optional<PhysicsHit> PhysicsService::SphereCast(const Vec3& origin, float radius,
                                                     const Vec3& direction, float maxDistance,
                                                     LayerMask layerMask,
                                                     const PhysicsQueryOptions& options) {
  SyncTransforms();
  const std::optional<QueryHit> hit =
      world_.SphereCast(origin, radius, direction, maxDistance, layerMask, ToWorld(options));
  if (!hit) return std::nullopt;
  return ToHit(*hit);
}

std::optional<PhysicsHit> PhysicsService::Linecast(const Vec3& a, const Vec3& b, LayerMask layerMask,
                                                   const PhysicsQueryOptions& options) {
  SyncTransforms();
  const std::optional<QueryHit> hit = world_.Linecast(a, b, layerMask, ToWorld(options));
  if (!hit) return std::nullopt;
  return ToHit(*hit);
}

// Returns false and remembers nothing when either collider has no world entry yet, so call it
// after both have been enabled once. Disabling keeps the pair, while Rebuild drops it along with
// the old handle.
bool PhysicsService::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  if (a.handle().IsNull() || b.handle().IsNull()) return false;
  return world_.IgnoreCollision(a.handle(), b.handle(), ignore);
}

// False can mean that the pair collides or that one of the two has no world entry.
bool PhysicsService::IsIgnoring(const Collider& a, const Collider& b) const {
  if (a.handle().IsNull() || b.handle().IsNull()) return false;
  return world_.IsIgnoring(a.handle(), b.handle());
}

// ---- Registration ----------------------------------------------------------------------------

void RegisterPhysicsComponents() {
  // Must run before ReadColliderBlueprint is used, as the defaults for fields left out of a file
  // come from the registered type.
  TypeRegistry& registry = TypeRegistry::Instance();
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<MeshCollider>("MeshCollider");
  registry.Register<CharacterController>("CharacterController");
}

}  // namespace engine
