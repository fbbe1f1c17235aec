// What an NPC does while it is not fighting: the watch loop, the patrol loop and the choice of
// the next waypoint, with the look-out, stop and follow steps they share; and the routines that
// run for its whole life (footsteps, the body facing where it walks, model yaw).

#include <cmath>
#include <cstdint>

#include "npc/ai.h"
#include "npc/behaviour_costs.h"
#include "npc/npc_registry.h"
#include "npc/waypoint_group.h"
#include "platform/engine/physics/physics_service.h"

namespace npc {
namespace {

// How fast the model turns to its standing or moving yaw, degrees per second.
constexpr float kModelYawSpeed = 180;
// Below this horizontal speed (m/s) a walking body keeps its facing.
constexpr float kFacingMinSpeed = 0.05f;
// A facing read back off the body within this many degrees of the wanted one is that one.
constexpr float kFacingSameDegrees = 1e-3f;
// Between passes (the watch loop waits one frame instead while the first-pass flag is up).
constexpr double kPassPauseSeconds = 0.3;
// For this long after a hit the NPC's reach grows by kHurtReachFactor.
constexpr float kHurtSeconds = 6;
constexpr float kHurtReachFactor = 6;
// A follower that ran keeps running this long before it slows to a walk.
constexpr float kKeepRunningSeconds = 2;
// A far NPC's idle loop looks out once in this many passes, on a frame of its own among this
// many (by its crowd slot, as the crowd staggers its distant steps).
constexpr int kFarPassEvery = 4;
constexpr uint64_t kFarTurnFrames = 8;

}  // namespace

// ---- Shared steps --------------------------------------------------------------------------

bool AI::LookOutFindsEnemy() {
  const float now = Now();

  // 1. A hurt NPC looks much farther.
  attackRangeAmt = attackedTime + kHurtSeconds > now ? attackRange * kHurtReachFactor : attackRange;

  // 2. The NPC's bodies stop blocking the player's, once per enabling (retried until the player
  // has a body capsule).
  engine::SceneObject* player = playerObj.get();
  const fps::WalkerStance* walker = FPSWalker.get();
  const engine::Collider* capsule = walker ? static_cast<const engine::Collider*>(walker->bodyCapsule.get()) : nullptr;
  if (player && player->activeInHierarchy() && !collisionState && capsule) {
    if (engine::PhysicsService* physics = runtime().service<engine::PhysicsService>()) {
      for (const engine::Ref<engine::Collider>& own : colliders) {
        if (const engine::Collider* collider = own.get()) physics->IgnoreCollision(*collider, *capsule);
      }
    }
    collisionState = true;
  }

  // 3. Seen or heard: fight (and the passes after it keep a beat of their own).
  CanSeeTarget();
  if ((target && targetVisible) || heardPlayer || heardTarget) {
    farShift_ = 0;
    return true;
  }

  // 4. Otherwise ask the registry who is nearest, for the next pass to look at.
  if (NPCRegistry* registry = NPCRegistryComponent.get()) {
    const CostScope cost(Costs().registrySearchSeconds, Costs().registrySearches);
    registry->FindClosestTarget(*this, transform().position(), attackRangeAmt, factionNum);
  }
  return false;
}

bool AI::ThinksFar() const {
  const engine::NavAgent* feet = agent.get();
  return feet && feet->steering() == engine::NavSteering::Distant && !KeepsFullPace();
}

bool AI::KeepsFullPace() const {
  return target.get() || attackedTime + kHurtSeconds > Now() || heardPlayer || heardTarget || freshOrder_ ||
         GunfireWithinEarshot();
}

bool AI::Paused() const { return !(GameClock().deltaTime() > 0); }

double AI::TakeFarShift() {
  const double shift = farShift_;
  farShift_ = 0;
  return shift;
}

void AI::EndPassPause(double frameWaitFrom) {
  farShift_ = GameClock().time() - frameWaitFrom;
  freshOrder_ = false;
}

bool AI::OnThinkingTurn() const {
  const engine::NavAgent* feet = agent.get();
  const uint64_t slot = feet ? feet->id().slot : 0;
  return (runtime().framesRun() + slot) % kFarTurnFrames == 0;
}

void AI::StopStep() {
  speedAmt = 0;
  StopAgent();
  SetSpeed(0);
  if (attackFinished && attackTime < Now()) SetAnimState(kAnimIdle);
}

void AI::FollowStep(bool initializeAnimFirst) {
  engine::SceneObject* player = playerTransform.get();
  if (!player) return;
  const engine::Vec3 playerPosition = player->transform().position();
  const float d = engine::Distance(playerPosition, transform().position());

  // 1. Close enough.
  if (d <= pickNextDestDist) {
    StopStep();
    return;
  }

  // 2. Run to catch up, and walk again only 2 s after the last running step.
  if (d > 2 * pickNextDestDist) {
    speedAmt = runSpeed;
    lastRunTime = Now();
  } else if (lastRunTime + kKeepRunningSeconds < Now()) {
    speedAmt = walkSpeed;
  }
  if (initializeAnimFirst) InitializeAnim();
  TravelToPoint(playerPosition);
}

// ---- Watch loop ----------------------------------------------------------------------------

engine::Routine AI::StandWatch() {
  Trace("StandWatch", "start");
  for (;;) {
    // 1. Turned hunter: spawn again as one.
    if (huntPlayer) {
      Trace("StandWatch", "huntPlayer set: spawn again");
      StartRoutine(SpawnNPC());
      co_return;
    }

    // 2. Look out; a fight runs to its end, then straight on to the movement step.
    if (LookOutFindsEnemy()) {
      Trace("StandWatch", "attack");
      engine::RoutineHandle fight = StartRoutine(AttackTarget());
      co_await fight;
    }

    // 3. Move, unless it fired within the last 2 s.
    if (attackTime < Now()) {
      const float fromHome = engine::Distance(startPosition, transform().position());
      if (followPlayer && !orderedMove) {
        Trace("StandWatch", "follow the player");
        FollowStep(true);
      } else if (fromHome > pickNextDestDist) {
        Trace("StandWatch", orderedMove ? "ordered move: run home" : "walk home", fromHome, "m");
        speedAmt = orderedMove ? runSpeed : walkSpeed;
        InitializeAnim();
        TravelToPoint(startPosition);
      } else {
        Trace("StandWatch", "at home: stop");
        StopStep();
      }
    }

    // 4. Pass pause; a far NPC's lasts a few passes and ends on its own frame (ThinksFar), and
    // never while the game is paused.
    if (animInit) {
      co_await engine::NextFrame();
    } else {
      co_await engine::Seconds(kPassPauseSeconds - TakeFarShift());
      for (int pass = 1; pass < kFarPassEvery && ThinksFar(); ++pass) co_await engine::Seconds(kPassPauseSeconds);
      const double frameWaitFrom = GameClock().time();
      while (Paused() || (ThinksFar() && !OnThinkingTurn())) co_await engine::NextFrame();
      EndPassPause(frameWaitFrom);
    }
  }
}

// ---- Patrol loop ---------------------------------------------------------------------------

engine::Routine AI::Patrol() {
  Trace("Patrol", "start");
  for (;;) {
    // 1. Turned hunter: spawn again as one.
    if (huntPlayer) {
      Trace("Patrol", "huntPlayer set: spawn again");
      StartRoutine(SpawnNPC());
      co_return;
    }

    // 2. Nothing to patrol.
    WaypointGroup* group = waypointGroup.get();
    engine::SceneObject* waypoint = curWayPoint.get();
    if (!waypoint || !group) {
      Trace("Patrol", "waypoint missing: stand watch");
      StartRoutine(StandWatch());
      co_return;
    }

    // 3. Arrival at the current waypoint P.
    const engine::Vec3 P = waypoint->transform().position();
    const float d = engine::Distance(P, transform().position());
    const int n = group->IndexOf(waypoint);
    const int last = group->Count() - 1;
    if (patrolOnce && n == last) {
      if (d < pickNextDestDist) {
        speedAmt = 0;
        startPosition = P;
        Trace("Patrol", "last waypoint of patrolOnce: stand watch");
        StartRoutine(StandWatch());
        co_return;
      }
    } else if (d < pickNextDestDist) {
      if (group->Count() == 1) {
        speedAmt = 0;
        startPosition = P;
        Trace("Patrol", "the only waypoint: stand watch");
        StartRoutine(StandWatch());
        co_return;
      }
      curWayPoint = PickNextWaypoint(waypoint, n);
      if (spawned) walkOnPatrol = true;
      Trace("Patrol", "waypoint reached", static_cast<float>(n), "#");
    }

    // 4. Look out; after a fight a new pass begins 0.3 s later.
    if (LookOutFindsEnemy()) {
      Trace("Patrol", "attack");
      engine::RoutineHandle fight = StartRoutine(AttackTarget());
      co_await fight;
      co_await engine::Seconds(kPassPauseSeconds);
      continue;
    }

    // 5. Move, unless it fired within the last 2 s.
    if (attackTime < Now()) {
      if (orderedMove && !followPlayer) {
        const float fromHome = engine::Distance(startPosition, transform().position());
        if (fromHome > pickNextDestDist) {
          Trace("Patrol", "ordered move: run there", fromHome, "m");
          speedAmt = runSpeed;
          TravelToPoint(startPosition);
        } else {
          StopStep();
          Trace("Patrol", "ordered move arrived: stand watch");
          StartRoutine(StandWatch());
          co_return;
        }
      } else if (followPlayer && !orderedMove) {
        Trace("Patrol", "follow the player");
        FollowStep(false);
      } else {
        Trace("Patrol", "to waypoint");
        speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
        TravelToPoint(P);
      }
    }

    // 6. Pass pause, 0.3 s; a far NPC's lasts a few passes and ends on its own frame (ThinksFar),
    // and never while the game is paused.
    co_await engine::Seconds(kPassPauseSeconds - TakeFarShift());
    for (int pass = 1; pass < kFarPassEvery && ThinksFar(); ++pass) co_await engine::Seconds(kPassPauseSeconds);
    const double frameWaitFrom = GameClock().time();
    while (Paused() || (ThinksFar() && !OnThinkingTurn())) co_await engine::NextFrame();
    EndPassPause(frameWaitFrom);
  }
}

engine::SceneObject* AI::PickNextWaypoint(engine::SceneObject* /*currentWaypoint*/, int curWaypointNumber) {
  WaypointGroup* group = waypointGroup.get();
  if (!group) return nullptr;
  const int n = curWaypointNumber;
  if (countBackwards) {
    if (n == 0) {
      countBackwards = false;
      return group->At(1);
    }
    return group->At(n - 1);
  }
  if (n < group->Count() - 1) return group->At(n + 1);
  countBackwards = true;
  return group->At(n - 1);
}

// ---- Life-long routines --------------------------------------------------------------------

engine::Routine AI::PlayFootSteps() {
  for (;;) {
    // 1. A step at the walking or running pace that SetSpeed chose. The source is looked up
    // only for a step: a standing NPC comes here every frame.
    engine::AudioSource* source = !footSteps.empty() && stepInterval > 0 ? footstepsFx.get() : nullptr;
    if (source) {
      const auto& step = footSteps[static_cast<size_t>(runtime().random().Index(static_cast<int>(footSteps.size())))];
      source->pitch = 1;
      source->volume = footStepVol;
      source->clip = step;
      source->PlayOneShot(step);
    }
    // 2. Standing (-1) checks again on the next frame.
    co_await engine::Seconds(stepInterval);
  }
}

engine::Routine AI::FaceWalkingDirection() {
  for (;;) {
    const engine::NavAgent* feet = agent.get();
    if (feet && feet->enabled() && !feet->isStopped && feet->hasPath() && !turning) {
      const engine::Vec3 velocity = feet->velocity();
      // Standing still (or all but) there is no direction to face.
      if (velocity.x * velocity.x + velocity.z * velocity.z > kFacingMinSpeed * kFacingMinSpeed) {
        engine::Transform& body = transform();
        const float wanted = glm::degrees(std::atan2(velocity.x, velocity.z));
        const float yaw = body.eulerAngles().y;
        const float turned = engine::MoveTowardsAngle(yaw, wanted, walkTurnSpeed * GameClock().deltaTime());
        // Facing it already (or paused): no write, so the colliders hear nothing.
        if (std::abs(engine::DeltaAngle(yaw, turned)) > kFacingSameDegrees) body.SetRotation(engine::Euler({0, turned, 0}));
      }
    }
    co_await engine::NextFrame();
  }
}

engine::Routine AI::UpdateModelYaw() {
  for (;;) {
    const float wanted = stepInterval > 0 ? movingYaw : idleYaw;
    yawAmt = engine::MoveTowards(yawAmt, wanted, GameClock().deltaTime() * kModelYawSpeed);
    // The same yaw again changes nothing, so the model's colliders hear nothing of it.
    if (engine::SceneObject* model = objectWithAnims.get()) model->transform().SetLocalEulerAngles({0, yawAmt, 0});
    co_await engine::NextFrame();
  }
}

}  // namespace npc
