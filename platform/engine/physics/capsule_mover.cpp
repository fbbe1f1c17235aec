#include "platform/engine/physics/capsule_mover.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {

constexpr int kSlideIterations = 4;
// Motions shorter than this (m) are not worth a sweep.
constexpr float kMinMove = 1e-5f;
// Walkability is inclusive of the limit, with room for rounding in the contact normal.
constexpr float kWalkableSlack = 1e-3f;
// The face-under-contact ray starts this far beyond the contact point and above it (m).
constexpr float kFaceProbeInset = 0.01f;
constexpr float kFaceProbeRise = 0.05f;
// Contacts this close to the bottom centre (a fraction of the radius, horizontally) are under
// the footprint: the capsule stands on them whichever way it moves.
constexpr float kFootprint = 0.25f;
// A contact whose normal is within about 8 degrees of the face's lies on that face; an edge
// contact beyond the footprint leans at least 14 degrees away from it (sweeps against box edges
// report the normal a few degrees further tilted still).
constexpr float kSameFaceCos = 0.99f;

constexpr Vec3 kDown{0, -1, 0};

Vec3 Horizontal(const Vec3& v) { return {v.x, 0.0f, v.z}; }

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFiniteNonNegative(float value) { return std::isfinite(value) && value >= 0.0f; }

void ValidateSettings(const CapsuleMoverSettings& settings) {
  if (!IsFiniteNonNegative(settings.stepOffset)) throw std::invalid_argument("mover: bad stepOffset");
  if (!(settings.slopeLimit >= 0.0f && settings.slopeLimit <= 90.0f)) {
    throw std::invalid_argument("mover: slopeLimit outside [0, 90]");
  }
  if (!(settings.skinWidth > 0.0f) || !std::isfinite(settings.skinWidth)) {
    throw std::invalid_argument("mover: skinWidth must be positive");
  }
  if (!IsFiniteNonNegative(settings.groundProbe)) throw std::invalid_argument("mover: bad groundProbe");
}

}  // namespace

CapsuleMover::CapsuleMover(PhysicsWorld& world, const Vec3& position,
                           const CapsuleMoverSettings& settings)
    : world_(world), settings_(settings) {
  ValidateSettings(settings);
  cosSlopeLimit_ = std::cos(glm::radians(settings.slopeLimit));

  ColliderDesc desc;
  desc.shape = CapsuleShape{settings.radius, settings.height};
  desc.center = settings.center;
  desc.position = position;
  desc.layer = settings.layer;
  desc.owner = settings.owner;
  desc.userId = settings.userId;
  collider_ = world_.AddCollider(desc);
  // The world raised a short height to 2 * radius; sweeps must use the same capsule.
  settings_.height = std::max(settings.height, 2.0f * settings.radius);
  SetPosition(position);
}

CapsuleMover::~CapsuleMover() { world_.RemoveCollider(collider_); }

uint32_t CapsuleMover::Move(const Vec3& wanted, float deltaTime) {
  // A NaN from a caller's velocity must not poison the position.
  const Vec3 displacement = IsFinite(wanted) ? wanted : Vec3{0.0f};
  Depenetrate();
  const Vec3 start = position_;
  const bool wasGrounded = grounded_;
  const bool rising = displacement.y > 0.0f;
  const bool walking = glm::length(Horizontal(displacement)) > kMinMove;
  // Stepping and sticking to the ground belong to walking, not to jumping or falling.
  const bool snap = wasGrounded && !rising;

  uint32_t flags = kCollidedNone;
  Vec3 end = start;
  const bool tryStep = snap && walking && settings_.stepOffset > 0.0f;
  if (!tryStep || !Attempt(start, displacement, settings_.stepOffset, snap, end, flags)) {
    flags = kCollidedNone;
    Attempt(start, displacement, 0.0f, snap, end, flags);
  }

  position_ = end;
  const std::optional<float> ground = GroundBelow(position_, Horizontal(displacement), snap);
  grounded_ = ground.has_value();
  if (grounded_) {
    // Settle the last few centimetres so a landing rests on the ground, not above it.
    if (!rising) position_.y -= std::max(*ground - settings_.skinWidth, 0.0f);
    flags |= kCollidedBelow;
  }
  PlaceCollider();
  flags_ = flags;
  velocity_ = deltaTime > 0.0f ? (position_ - start) / deltaTime : Vec3{0.0f};
  TrackFall(start, wasGrounded);
  return flags;
}

void CapsuleMover::SetPosition(const Vec3& position) {
  if (!IsFinite(position)) throw std::invalid_argument("mover: position is not finite");
  position_ = position;
  PlaceCollider();
  // Out of the floor before testing it: a spawn point sunk into the ground stands on it rather
  // than looking airborne and landing on the next Move.
  Depenetrate();
  grounded_ = GroundBelow(position_, Vec3{0.0f}, false).has_value();
  flags_ = grounded_ ? kCollidedBelow : kCollidedNone;
  velocity_ = Vec3{0.0f};
  landed_ = false;
  fallDistance_ = 0.0f;
  airPeak_ = position_.y;
}

// Up (jump plus step height), across (slide), down (undo the step, fall, stick to the ground).
bool CapsuleMover::Attempt(const Vec3& start, const Vec3& displacement, float stepUp, bool snap,
                           Vec3& end, uint32_t& flags) const {
  Vec3 position = start;
  const float rise = stepUp + std::max(displacement.y, 0.0f);
  float risen = 0.0f;
  if (rise > kMinMove) {
    const StraightMove up = MoveStraight(position, kUp * rise);
    risen = up.moved;
    if (up.blocked && displacement.y > 0.0f) flags |= kCollidedAbove;
  }
  const float stepped = std::min(risen, stepUp);

  const Vec3 heading = Horizontal(displacement);
  SlideAcross(position, heading, flags);

  const float drop = stepped + std::max(-displacement.y, 0.0f);
  const Landing landing = Descend(position, drop, snap ? settings_.stepOffset : 0.0f, heading, flags);
  end = position;
  if (stepUp <= 0.0f || !landing.touched) return true;
  // A step is a ledge no higher than stepOffset above the feet, with a top to stand on;
  // anything else was a wall edge or a steep slope the lift carried us over.
  const float feet = CapsuleCentre(start).y - settings_.height * 0.5f;
  return landing.standable && landing.contactY <= feet + settings_.stepOffset + kWalkableSlack;
}
void CapsuleMover::SlideAcross(Vec3& position, const Vec3& motion, uint32_t& flags) const {
  Vec3 remaining = motion;
  for (int iteration = 0; iteration < kSlideIterations; ++iteration) {
    const float length = glm::length(remaining);
    if (length < kMinMove) return;
    const StraightMove step = MoveStraight(position, remaining);
    if (!step.blocked) return;

    Vec3 normal = step.hit.normal;
    if (IsWalkable(normal)) {
      flags |= kCollidedBelow;  // a ramp: slide up along it
    } else {
      flags |= normal.y <= -cosSlopeLimit_ ? kCollidedAbove : kCollidedSides;
      // Walls and steep slopes block sideways only: sliding along their real plane would
      // carry the capsule up (or down) them.
      const Vec3 flat = Horizontal(normal);
      if (glm::length(flat) > 1e-4f) normal = glm::normalize(flat);
    }
    const Vec3 left = remaining - remaining * (step.moved / length);
    remaining = left - normal * glm::dot(left, normal);
    // Never turn back against the wanted motion (corners would bounce).
    if (glm::dot(remaining, motion) <= 0.0f) return;
  }
}

CapsuleMover::Landing CapsuleMover::Descend(Vec3& position, float distance, float snap,
                                            const Vec3& heading, uint32_t& flags) const {
  Landing landing;
  const float reach = distance + snap;
  if (reach < kMinMove) return landing;
  QueryHit hit;
  if (!Cast(position, kDown, reach + settings_.skinWidth, hit)) {
    position.y -= distance;
    return landing;
  }
  const float travel = std::max(hit.distance - settings_.skinWidth, 0.0f);
  const bool mayStepDown = snap > 0.0f;
  const bool standable = StandsOn(hit, position, heading, mayStepDown);
  if (travel > distance && !standable) {
    // Within the snap reach only, and not ground to stick to: just fall the distance.
    position.y -= distance;
    return landing;
  }
  position.y -= travel;
  landing = {true, standable, hit.point.y};
  if (standable) {
    flags |= kCollidedBelow;
    return landing;
  }

  // Too steep to stand on: the rest of the drop slides down along the slope.
  flags |= kCollidedSides;
  Vec3 slide = kDown * (distance - travel);
  slide -= hit.normal * glm::dot(slide, hit.normal);
  for (int iteration = 0; iteration < kSlideIterations; ++iteration) {
    const float length = glm::length(slide);
    if (length < kMinMove) break;
    const StraightMove step = MoveStraight(position, slide);
    if (!step.blocked) break;
    if (StandsOn(step.hit, position, heading, mayStepDown)) {
      flags |= kCollidedBelow;
      landing = {true, true, step.hit.point.y};
      break;
    }
    const Vec3 left = slide - slide * (step.moved / length);
    slide = left - step.hit.normal * glm::dot(left, step.hit.normal);
  }
  return landing;
}

std::optional<float> CapsuleMover::GroundBelow(const Vec3& position, const Vec3& heading,
                                               bool mayStepDown) const {
  QueryHit hit;
  if (!Cast(position, kDown, settings_.skinWidth + settings_.groundProbe, hit)) return std::nullopt;
  if (!StandsOn(hit, position, heading, mayStepDown)) return std::nullopt;
  return hit.distance;
}

void CapsuleMover::Depenetrate() {
  const Vec3 push = world_.ComputeDepenetration(collider_, settings_.collisionMask);
  if (glm::dot(push, push) > 0.0f) {
    position_ += push;
    PlaceCollider();
  }
}

void CapsuleMover::PlaceCollider() { world_.SetPose(collider_, position_, kIdentity); }

void CapsuleMover::TrackFall(const Vec3& start, bool wasGrounded) {
  landed_ = false;
  if (!grounded_) {
    airPeak_ = wasGrounded ? std::max(start.y, position_.y) : std::max(airPeak_, position_.y);
  } else if (!wasGrounded) {
    landed_ = true;
    fallDistance_ = std::max(0.0f, airPeak_ - position_.y);
  }
}

bool CapsuleMover::IsWalkable(const Vec3& normal) const {
  return normal.y >= cosSlopeLimit_ - kWalkableSlack;
}

// The rounded bottom touches an edge with a slanted normal even on flat ground, and touches a
// ramp off-centre with the ramp's own normal: the face just beyond the contact tells them apart.
bool CapsuleMover::StandsOn(const QueryHit& hit, const Vec3& position, const Vec3& heading,
                            bool mayStepDown) const {
  if (hit.normal.y <= 0.0f) return false;
  const Vec3 offset = Horizontal(hit.point - CapsuleCentre(position));
  const float reach = glm::length(offset);
  if (reach <= settings_.radius * kFootprint) return IsWalkable(hit.normal);

  const Vec3 outward = offset / reach;
  const Vec3 origin = hit.point + outward * kFaceProbeInset + kUp * kFaceProbeRise;
  const QueryOptions options{false, collider_};
  const std::optional<QueryHit> face =
      world_.Raycast(origin, kDown, 2.0f * kFaceProbeRise, settings_.collisionMask, options);
  if (face && glm::dot(face->normal, hit.normal) >= kSameFaceCos) return IsWalkable(hit.normal);

  // An edge far out under the rim: it holds up only the walkable side it belongs to, and only a
  // capsule that is not walking off it, unless that walk is down a stair.
  if (!IsWalkable(face ? face->normal : hit.normal)) return false;
  const bool leaving = glm::dot(heading, outward) < -kMinMove;
  return !leaving || (mayStepDown && StairBelow(position));
}

bool CapsuleMover::StairBelow(const Vec3& position) const {
  const Vec3 bottom = CapsuleCentre(position) - kUp * (settings_.height * 0.5f);
  const QueryOptions options{false, collider_};
  const std::optional<QueryHit> below =
      world_.Raycast(bottom + kUp * kFaceProbeRise, kDown,
                     kFaceProbeRise + settings_.stepOffset + settings_.skinWidth,
                     settings_.collisionMask, options);
  return below && IsWalkable(below->normal);
}

bool CapsuleMover::Cast(const Vec3& position, const Vec3& direction, float distance,
                        QueryHit& hit) const {
  const QueryOptions options{false, collider_};
  const std::optional<QueryHit> found =
      world_.CapsuleCast(CapsuleCentre(position), settings_.radius, settings_.height, direction,
                         distance, settings_.collisionMask, options);
  if (!found) return false;
  hit = *found;
  return true;
}

CapsuleMover::StraightMove CapsuleMover::MoveStraight(Vec3& position, const Vec3& motion) const {
  StraightMove result;
  const float length = glm::length(motion);
  if (length < kMinMove) return result;
  const Vec3 direction = motion / length;
  if (!Cast(position, direction, length + settings_.skinWidth, result.hit)) {
    position += motion;
    result.moved = length;
    return result;
  }
  result.blocked = true;
  result.moved = std::clamp(result.hit.distance - settings_.skinWidth, 0.0f, length);
  position += direction * result.moved;
  return result;
}

}  // namespace engine
