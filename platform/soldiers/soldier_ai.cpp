#include "platform/soldiers/soldier_ai.h"

#include <cmath>
#include <limits>

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/gun_fire.h"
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
// The player's speed as a soldier sees it settles over about this long (s), so one jump of a
// frame does not count as a sprint.
constexpr float kSpeedSmoothingSeconds = 0.25f;
// A head shows its top this far below the top of the body (m).
constexpr float kHeadBelowTop = 0.15f;

}  // namespace

// The flag outlasts the call: updates, hits and comrades' gunfire all test it, and a soldier
// stopped before OnStarted never starts its routine.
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
  difficulty_ = fps::CurrentDifficultyScale(runtime());
  if (stopped_) return;
  StartRoutine(Live());
}

// Sense must run first so the turn uses this frame's sight. A soldier that is engaging or sees the
// player ignores the look point, and travel direction decides only when neither applies.
void SoldierAI::OnUpdate() {
  if (stopped_) return;
  Sense();
  const float dt = runtime().clock().deltaTime();
  if (engaging || (seesPlayer && alerted)) {
    // While engaging it turns to the player's actual position even when sight is lost; the last
    // known position serves only when there is no player object.
    TurnTowards(player_ ? player_->transform().position() : lastKnownPlayerPosition, dt);
  } else if (Now() < lookUntil_) {
    TurnTowards(lookPoint_, dt);
  } else {
    FaceTravel(dt);
  }
}

// ---- Senses -------------------------------------------------------------------------------------

bool SoldierAI::FindPlayer() {
  // The scene is searched only while no player is held, so the per-frame call from Sense is
  // normally cheap. The weapons are looked up in the same pass, first below the character's weapon
  // object, then anywhere in the scene, and may still be null.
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
  // No character counts as down, so callers need no separate null test.
  return !character || character->dead() || !character->object().activeInHierarchy();
}

engine::Vec3 SoldierAI::EyePoint() const { return transform().position() + engine::kUp * eyeHeight; }

engine::Vec3 SoldierAI::PlayerAimPoint() const {
  const engine::SceneObject* player = player_.get();
  // The origin is only a filler, so callers check for a player first, as Sense, DistanceToPlayer
  // and FireAtPlayer do.
  if (!player) return {0, 0, 0};
  const fps::WalkerStance* stance = player->GetComponent<fps::WalkerStance>();
  // Half the body height, then lowered by stance. A height of 1.8 gives 0.9 standing, 0.54
  // crouched and 0.225 prone, and prone wins when both flags are set.
  float height = stance && stance->BodyHeight() > 0 ? 0.5f * stance->BodyHeight() : kDefaultAimHeight;
  // A crouching or prone player shows less of itself.
  if (stance && stance->prone) height *= 0.25f;
  else if (stance && stance->crouched) height *= 0.6f;
  return player->transform().position() + engine::kUp * height;
}

engine::Vec3 SoldierAI::PlayerHeadPoint() const {
  const engine::SceneObject* player = player_.get();
  if (!player) return {0, 0, 0};
  // The aim point is the middle of what the stance shows, so its top is twice as high.
  const float top = 2.0f * (PlayerAimPoint() - player->transform().position()).y;
  return player->transform().position() + engine::kUp * std::max(0.0f, top - kHeadBelowTop);
}

float SoldierAI::ShotSpreadDegrees() const {
  AimSkill skill;
  skill.spreadDegrees = spreadDegrees * difficulty_.spread;
  skill.effectiveRange = effectiveRange;
  skill.rangeSpreadPerMetre = rangeSpreadPerMetre * difficulty_.spread;
  skill.movingSpreadPerSpeed = movingSpreadPerSpeed * difficulty_.spread;
  skill.steadyAimSeconds = steadyAimSeconds;
  AimConditions conditions;
  conditions.distance = DistanceToPlayer();
  conditions.playerSpeed = playerSpeed;
  conditions.stance = player_ ? fps::StanceOf(*player_) : fps::PlayerStance::kStanding;
  conditions.chestHidden = chestHidden;
  conditions.steadySeconds = seesPlayer ? std::max(0.0f, Now() - steadySince) : 0.0f;
  conditions.shaken = Now() - aimLostAt < AimSeconds();
  return ShotSpread(skill, conditions);
}

float SoldierAI::DistanceToPlayer() const {
  // Infinity makes a "within range" comparison fail without a special case for a missing player.
  if (!player_) return std::numeric_limits<float>::infinity();
  return engine::Distance(EyePoint(), PlayerAimPoint());
}

void SoldierAI::Sense() {
  const bool sawPlayer = seesPlayer;
  seesPlayer = false;
  chestHidden = false;
  if (!FindPlayer() || PlayerDown()) {
    trackingPlayer_ = false;
    return;
  }
  const float now = Now();
  const engine::Vec3 eye = EyePoint();
  const engine::Vec3 aim = PlayerAimPoint();
  TrackPlayerSpeed();

  // 1. Sight: inside the cone, then the line test: to the chest, or else to the head over cover.
  if (InSightCone(eye, transform().forward(), aim, sightRange, sightAngle)) {
    engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
    if (ClearLineTo(physics, eye, aim, *player_)) {
      seesPlayer = true;
    } else if (ClearLineTo(physics, eye, PlayerHeadPoint(), *player_)) {
      seesPlayer = true;
      chestHidden = true;
    }
  }
  // The steady aim starts over when the player comes into view or moves.
  if (!seesPlayer || !sawPlayer || playerSpeed > fps::kPlayerMovingSpeed) steadySince = now;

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

void SoldierAI::TrackPlayerSpeed() {
  const engine::Vec3 at = player_->transform().position();
  const float dt = runtime().clock().deltaTime();
  if (trackingPlayer_ && dt > 0) {
    const float measured = std::hypot(at.x - lastPlayerPosition_.x, at.z - lastPlayerPosition_.z) / dt;
    const float blend = std::min(1.0f, dt / kSpeedSmoothingSeconds);
    playerSpeed += (measured - playerSpeed) * blend;
  } else {
    playerSpeed = 0;
  }
  lastPlayerPosition_ = at;
  trackingPlayer_ = true;
}

void SoldierAI::TakeHit(const fps::Damage& hit) {
  if (stopped_) return;
  alerted = true;
  lastAwareTime = Now();
  const engine::SceneObject* attacker = hit.attacker.get();
  lookPoint_ = attacker ? attacker->transform().position() : hit.hitPoint;
  lookUntil_ = Now() + kHitTurnSeconds;
  if (attacker) lastKnownPlayerPosition = lookPoint_;
  aimLostAt = Now();
  steadySince = Now();
}

// ---- Motion -------------------------------------------------------------------------------------

void SoldierAI::MoveTo(const engine::Vec3& point, float speed) {
  engine::NavAgent* agent = Agent();
  if (!agent || !agent->enabled()) return;
  agent->speed = speed;
  // Clears an earlier halt, which would otherwise leave the agent standing with a valid path.
  agent->isStopped = false;
  // A new path only when the goal moved; a path search every frame is wasted work.
  if (!agent->hasPath() || engine::Distance(agent->destination(), point) > 0.5f) agent->SetDestination(point);
}

void SoldierAI::StandStill() {
  engine::NavAgent* agent = Agent();
  // Dropping the path makes Arrived true and forces the next MoveTo to request a new one, even to
  // the same point.
  if (agent && agent->enabled()) agent->ResetPath();
}

// An agent that is missing, disabled, off the mesh or without a path also counts as arrived, so
// code waiting for the end of a walk does not wait for one that cannot happen.
bool SoldierAI::Arrived() const {
  const engine::NavAgent* agent = Agent();
  return !agent || !agent->enabled() || !agent->isOnNavMesh() || !agent->hasPath() || agent->hasArrived();
}

void SoldierAI::FaceTravel(float seconds) {
  const engine::NavAgent* agent = Agent();
  if (!agent || !agent->enabled()) return;
  const engine::Vec3 velocity = agent->velocity();
  // Only horizontal speed counts, so vertical motion alone does not turn the soldier.
  if (std::hypot(velocity.x, velocity.z) < kStandingSpeed) return;
  TurnTowards(transform().position() + velocity, seconds);
}

void SoldierAI::TurnTowards(const engine::Vec3& point, float seconds) {
  engine::Vec3 flat = point - transform().position();
  // Height is dropped so the soldier turns about the vertical axis and does not tilt towards a
  // higher or lower target. A point straight above or below leaves no direction to normalise,
  // hence the length test that follows.
  flat.y = 0;
  if (glm::length(flat) < 1e-3f) return;
  const engine::Quat goal = engine::LookRotation(engine::Normalized(flat));
  // The step is limited to turnSpeed times the elapsed time, so the turning rate does not depend
  // on the frame rate.
  transform().SetRotation(engine::RotateTowards(transform().rotation(), goal, turnSpeed * seconds));
}

bool SoldierAI::Faces(const engine::Vec3& point) const {
  engine::Vec3 flat = point - transform().position();
  flat.y = 0;
  // Matches the case in which TurnTowards does nothing; answering false here could leave a caller
  // waiting for a turn that never comes.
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
  const engine::Vec3 aim = engine::Normalized((chestHidden ? PlayerHeadPoint() : PlayerAimPoint()) - eye);
  const engine::Vec3 direction = fps::SpreadAim(runtime().random(), aim, ShotSpreadDegrees());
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
                                   sightRange * kShotReachFactor, *player, object(), ShotDamage());
  if (shot.hitPlayer) ++shotsHit;
  if (shot.struck) fps::AnnounceCombat(runtime(), fps::ImpactOf(fired, *shot.struck, shot.impact, shot.normal));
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

// Only updates this soldier's knowledge and does not pass the news on, so one shot cannot spread
// through a chain of soldiers.
void SoldierAI::HearGunfire(const engine::Vec3& playerPosition) {
  const float now = Now();
  alerted = true;
  lastAwareTime = now;
  lastKnownPlayerPosition = playerPosition;
  // A soldier that already sees the player needs no look point.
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
  d.Field("effectiveRange", &SoldierAI::effectiveRange, engine::kNonNegative);
  d.Field("rangeSpreadPerMetre", &SoldierAI::rangeSpreadPerMetre, engine::kNonNegative);
  d.Field("movingSpreadPerSpeed", &SoldierAI::movingSpreadPerSpeed, engine::kNonNegative);
  d.Field("steadyAimSeconds", &SoldierAI::steadyAimSeconds, engine::kNonNegative);
  d.Field("forgetSeconds", &SoldierAI::forgetSeconds, engine::kNonNegative);
  d.Field("voice", &SoldierAI::voice);
  d.Field("fireSound", &SoldierAI::fireSound);
  d.Operation("Stop", &SoldierAI::Stop);
  d.Routine("Live", &SoldierAI::Live);
}

}  // namespace soldiers
