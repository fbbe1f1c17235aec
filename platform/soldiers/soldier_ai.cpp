#include "platform/soldiers/soldier_ai.h"

#include <cmath>
#include <limits>

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/player_character.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"
#include "platform/soldiers/soldier_senses.h"
#include "platform/soldiers/soldier_shot.h"

namespace soldiers {
namespace {

// The player's aim point without a body capsule to measure: the chest of a standing man.
constexpr float kDefaultAimHeight = 0.9f;
// A hit turns the soldier to the attacker for this long, unless it sees the player sooner.
constexpr float kHitTurnSeconds = 1.5f;
// Below this speed (m/s) the soldier is standing, and keeps its facing.
constexpr float kStandingSpeed = 0.2f;
// Facing a point means this close to it, in degrees.
constexpr float kFacingDegrees = 5.0f;
// The bullet flies a little past the sight range, so a shot at the edge of it still lands.
constexpr float kShotReachFactor = 1.5f;

}  // namespace

void SoldierAI::Stop() {
  stopped_ = true;
  engaging = false;
  StopAllRoutines();
  CancelInvoke();
}

float SoldierAI::Now() const { return static_cast<float>(runtime().clock().time()); }

engine::NavAgent* SoldierAI::Agent() const { return GetComponent<engine::NavAgent>(); }

void SoldierAI::OnStarted() {
  post_ = transform().position();
  postFacing_ = transform().rotation();
  if (stopped_) return;
  StartRoutine(Live());
}

void SoldierAI::OnUpdate() {
  if (stopped_) return;
  Sense();
  const float dt = runtime().clock().deltaTime();
  if (engaging || (seesPlayer && alerted)) {
    TurnTowards(player_ ? player_->transform().position() : lastKnownPlayerPosition, dt);
  } else if (Now() < lookUntil_) {
    TurnTowards(lookPoint_, dt);
  } else {
    FaceTravel(dt);
  }
}

// ---- Senses -------------------------------------------------------------------------------------

bool SoldierAI::FindPlayer() {
  if (player_) return true;
  fps::PlayerCharacter* character = runtime().FindObjectOfType<fps::PlayerCharacter>();
  if (!character) return false;
  playerCharacter_ = character;
  player_ = &character->object();
  fps::WeaponSet* weapons = nullptr;
  if (engine::SceneObject* weaponObject = character->weaponObject.get()) {
    weapons = weaponObject->GetComponentInChildren<fps::WeaponSet>();
  }
  if (!weapons) weapons = runtime().FindObjectOfType<fps::WeaponSet>();
  playerWeapons_ = weapons;
  return true;
}

bool SoldierAI::PlayerDown() const {
  const fps::PlayerCharacter* character = playerCharacter_.get();
  return !character || character->dead() || !character->object().activeInHierarchy();
}

engine::Vec3 SoldierAI::EyePoint() const { return transform().position() + engine::kUp * eyeHeight; }

engine::Vec3 SoldierAI::PlayerAimPoint() const {
  const engine::SceneObject* player = player_.get();
  if (!player) return {0, 0, 0};
  const fps::WalkerStance* stance = player->GetComponent<fps::WalkerStance>();
  float height = stance && stance->BodyHeight() > 0 ? 0.5f * stance->BodyHeight() : kDefaultAimHeight;
  // A crouching or prone player shows less of itself.
  if (stance && stance->prone) height *= 0.25f;
  else if (stance && stance->crouched) height *= 0.6f;
  return player->transform().position() + engine::kUp * height;
}

float SoldierAI::DistanceToPlayer() const {
  if (!player_) return std::numeric_limits<float>::infinity();
  return engine::Distance(EyePoint(), PlayerAimPoint());
}

void SoldierAI::Sense() {
  seesPlayer = false;
  if (!FindPlayer() || PlayerDown()) return;
  const float now = Now();
  const engine::Vec3 eye = EyePoint();
  const engine::Vec3 aim = PlayerAimPoint();

  // 1. Sight: inside the cone, then the line test.
  if (InSightCone(eye, transform().forward(), aim, sightRange, sightAngle) &&
      ClearLineTo(runtime().service<engine::PhysicsService>(), eye, aim, *player_)) {
    seesPlayer = true;
  }

  // 2. Hearing: an unsilenced shot within range gives the player away, wall or not.
  const bool heard = !seesPlayer && HearsShot(playerWeapons_.get(), now, engine::Distance(eye, aim), hearingRange);

  if (seesPlayer || heard) {
    alerted = true;
    lastAwareTime = now;
    lastKnownPlayerPosition = player_->transform().position();
  }
  if (heard) {
    lookPoint_ = lastKnownPlayerPosition;
    lookUntil_ = now + kHitTurnSeconds;
  }
}

void SoldierAI::TakeHit(const fps::Damage& hit) {
  if (stopped_) return;
  alerted = true;
  lastAwareTime = Now();
  const engine::SceneObject* attacker = hit.attacker.get();
  lookPoint_ = attacker ? attacker->transform().position() : hit.hitPoint;
  lookUntil_ = Now() + kHitTurnSeconds;
  if (attacker) lastKnownPlayerPosition = lookPoint_;
}

// ---- Motion -------------------------------------------------------------------------------------

void SoldierAI::MoveTo(const engine::Vec3& point, float speed) {
  engine::NavAgent* agent = Agent();
  if (!agent || !agent->enabled()) return;
  agent->speed = speed;
  agent->isStopped = false;
  // A new path only when the goal moved; a path search every frame is wasted work.
  if (!agent->hasPath() || engine::Distance(agent->destination(), point) > 0.5f) agent->SetDestination(point);
}

void SoldierAI::StandStill() {
  engine::NavAgent* agent = Agent();
  if (agent && agent->enabled()) agent->ResetPath();
}

bool SoldierAI::Arrived() const {
  const engine::NavAgent* agent = Agent();
  return !agent || !agent->enabled() || !agent->isOnNavMesh() || !agent->hasPath() || agent->hasArrived();
}

void SoldierAI::FaceTravel(float seconds) {
  const engine::NavAgent* agent = Agent();
  if (!agent || !agent->enabled()) return;
  const engine::Vec3 velocity = agent->velocity();
  if (std::hypot(velocity.x, velocity.z) < kStandingSpeed) return;
  TurnTowards(transform().position() + velocity, seconds);
}

void SoldierAI::TurnTowards(const engine::Vec3& point, float seconds) {
  engine::Vec3 flat = point - transform().position();
  flat.y = 0;
  if (glm::length(flat) < 1e-3f) return;
  const engine::Quat goal = engine::LookRotation(engine::Normalized(flat));
  transform().SetRotation(engine::RotateTowards(transform().rotation(), goal, turnSpeed * seconds));
}

bool SoldierAI::Faces(const engine::Vec3& point) const {
  engine::Vec3 flat = point - transform().position();
  flat.y = 0;
  if (glm::length(flat) < 1e-3f) return true;
  engine::Vec3 forward = transform().forward();
  forward.y = 0;
  return engine::Angle(forward, flat) < kFacingDegrees;
}

// ---- Firing -------------------------------------------------------------------------------------

void SoldierAI::FireAtPlayer() {
  engine::SceneObject* player = player_.get();
  if (!player) return;
  const engine::Vec3 eye = EyePoint();
  const engine::Vec3 aim = engine::Normalized(PlayerAimPoint() - eye);
  const engine::Vec3 direction = SpreadAim(runtime().random(), aim, spreadDegrees);
  ++shotsFired;
  if (voice) voice->PlayOneShot(fireSound, 1.0f);
  fps::CombatEvent fired;
  fired.kind = fps::CombatEventKind::kShot;
  fired.shooter = fps::Shooter::kSoldier;
  fired.source = &object();
  fired.position = eye;
  fired.origin = eye;
  fired.direction = direction;
  fired.reach = sightRange * kShotReachFactor;
  fps::AnnounceCombat(runtime(), fired);
  const ShotResult shot = FireShot(runtime().service<engine::PhysicsService>(), eye, direction,
                                   sightRange * kShotReachFactor, *player, object(), damagePerShot);
  if (shot.hitPlayer) ++shotsHit;
  if (shot.struck) {
    fps::CombatEvent impact = fired;
    impact.kind = fps::CombatEventKind::kImpact;
    impact.struck = shot.struck;
    impact.position = shot.impact;
    impact.normal = shot.normal;
    impact.flesh = shot.struck->GetComponentInParent<fps::DamageReceiver>() != nullptr;
    fps::AnnounceCombat(runtime(), impact);
  }
  if (!shot.hitPlayer) fps::AnnounceIfNearMiss(runtime(), fired, eye, shot.impact);

  // Gunfire carries: every other soldier within its comrade range learns where the player is.
  const engine::Vec3 from = transform().position();
  const engine::Vec3 playerAt = player->transform().position();
  for (SoldierAI* comrade : runtime().FindObjectsOfType<SoldierAI>()) {
    if (comrade == this || comrade->stopped_ || !comrade->isActiveAndEnabled()) continue;
    if (engine::Distance(comrade->transform().position(), from) > comrade->comradeRange) continue;
    comrade->HearGunfire(playerAt);
  }
}

void SoldierAI::HearGunfire(const engine::Vec3& playerPosition) {
  const float now = Now();
  alerted = true;
  lastAwareTime = now;
  lastKnownPlayerPosition = playerPosition;
  if (!seesPlayer) {
    lookPoint_ = playerPosition;
    lookUntil_ = now + kHitTurnSeconds;
  }
}

void SoldierAI::Describe(engine::Describer<SoldierAI>& d) {
  d.Field("waypoints", &SoldierAI::waypoints);
  d.Field("waypointPause", &SoldierAI::waypointPause, engine::kNonNegative);
  d.Field("walkSpeed", &SoldierAI::walkSpeed, engine::kNonNegative);
  d.Field("runSpeed", &SoldierAI::runSpeed, engine::kNonNegative);
  d.Field("turnSpeed", &SoldierAI::turnSpeed, engine::kNonNegative);
  d.Field("eyeHeight", &SoldierAI::eyeHeight);
  d.Field("sightRange", &SoldierAI::sightRange, engine::kNonNegative);
  d.Field("sightAngle", &SoldierAI::sightAngle, engine::kNonNegative);
  d.Field("hearingRange", &SoldierAI::hearingRange, engine::kNonNegative);
  d.Field("comradeRange", &SoldierAI::comradeRange, engine::kNonNegative);
  d.Field("fireRange", &SoldierAI::fireRange, engine::kNonNegative);
  d.Field("reactionDelay", &SoldierAI::reactionDelay, engine::kNonNegative);
  d.Field("fireInterval", &SoldierAI::fireInterval, engine::kNonNegative);
  d.Field("damagePerShot", &SoldierAI::damagePerShot, engine::kNonNegative);
  d.Field("spreadDegrees", &SoldierAI::spreadDegrees, engine::kNonNegative);
  d.Field("forgetSeconds", &SoldierAI::forgetSeconds, engine::kNonNegative);
  d.Field("voice", &SoldierAI::voice);
  d.Field("fireSound", &SoldierAI::fireSound);
  d.Operation("Stop", &SoldierAI::Stop);
  d.Routine("Live", &SoldierAI::Live);
}

}  // namespace soldiers
