// How an NPC finds, keeps and loses its target: the sight and hearing test that every behaviour
// pass runs, and the run to the target. Perception only sets the agent's target fields; it never
// starts or stops a routine.

#include <cmath>

#include "npc/ai.h"
#include "npc/behaviour_costs.h"
#include "npc/factions.h"
#include "platform/engine/physics/physics_service.h"

namespace npc {
namespace {

// After spawning, the NPC takes this long to look around before it sees anything.
constexpr float kSettlingSeconds = 1;
// Hearing: a shot is heard this long after the weapon started firing, but not this soon after
// the player let go of a carried object (the throw covers the sound).
constexpr float kShotHeardSeconds = 2;
constexpr float kDropMasksShotSeconds = 2.5f;
// What is heard, or a hit taken, is remembered this long.
constexpr float kMemorySeconds = 6;
// Lean tracking: the lean point is followed only beyond this distance and lean amount.
constexpr float kLeanTrackingDistance = 2;
constexpr float kLeanTrackingAmount = 0.1f;
// The facing test: below this dot product of the view direction with the NPC's forward axis the
// player stands behind it (more than about 116.7 degrees off its facing).
constexpr float kBehindDot = -0.45f;

}  // namespace

bool AI::GunfireWithinEarshot() const {
  // The hearing test's own conditions, read only: a far NPC checks them between its look-outs.
  const fps::WalkerStance* walker = FPSWalker.get();
  const engine::SceneObject* player = playerTransform.get();
  if (!TreatsPlayerAsEnemy(factionNum, playerAttacked) || !walker || !walker->bodyCapsule.get() || !player) return false;
  const fps::WeaponSet* weapons = PlayerWeaponsComponent.get();
  const fps::WeaponBehavior* weapon = weapons ? weapons->CurrentWeapon() : nullptr;
  if (!weapon || weapon->silentShots) return false;
  const float now = Now();
  if (!(now < weapon->shootStartTime + kShotHeardSeconds) || !(now > walker->dropTime + kDropMasksShotSeconds)) return false;
  const engine::Vec3 playerAim = player->transform().position() + upVec * PlayerAimHeight();
  return engine::Distance(EyePoint(), playerAim) < listenRange;
}

void AI::CanSeeTarget() {
  const float now = Now();

  // 1. Settling time: the first second after spawning changes nothing at all.
  if (now < spawnTime + kSettlingSeconds) return;

  // 2. A dead target NPC (its agent switched off) or a vanished target is dropped.
  // The target and its agent are read once: the test runs for every NPC on each pass, and
  // `current` follows every change of `target` below.
  engine::SceneObject* current = target.get();
  AI* const targetAgent = TargetAIComponent.get();
  if ((targetAgent && !targetAgent->enabled()) || (current && !current->activeInHierarchy())) {
    TargetAIComponent = nullptr;
    target = nullptr;
    targetVisible = false;
    heardTarget = false;
    return;
  }

  const engine::Vec3 eye = EyePoint();

  // 3. The player, for an NPC that treats the player as an enemy and a player with a body.
  fps::WalkerStance* walker = FPSWalker.get();
  engine::SceneObject* player = playerTransform.get();
  // Read once, like the target.
  engine::SceneObject* const leanPoint = walker ? walker->leanObject.get() : nullptr;
  const engine::Collider* const playerBody = walker ? walker->bodyCapsule.get() : nullptr;
  auto targetIsPlayer = [&] { return IsPlayerTarget(current, player, leanPoint); };
  auto targetIsLeanPoint = [&] { return IsLeanPointTarget(current, leanPoint); };
  if (TreatsPlayerAsEnemy(factionNum, playerAttacked) && playerBody && player) {
    const float aimHeight = PlayerAimHeight();
    const engine::Vec3 playerAim = player->transform().position() + upVec * aimHeight;
    const float d = engine::Distance(eye, playerAim);

    if (huntPlayer) {
      // 3.1 A hunter always has the player.
      target = playerTransform;
      current = player;
      targetEyeHeight = aimHeight;
    } else if (!heardPlayer) {
      // 3.2 Hearing: gunfire nearby, unless a dropped object just covered it. (3.3: once heard,
      // the NPC stops listening.)
      fps::WeaponSet* weapons = PlayerWeaponsComponent.get();
      fps::WeaponBehavior* weapon = weapons ? weapons->CurrentWeapon() : nullptr;
      if (now > walker->dropTime + kDropMasksShotSeconds && d < listenRange &&
          (!current || targetIsPlayer()) && weapon) {
        WeaponBehaviorComponent = weapon;
        if (now < weapon->shootStartTime + kShotHeardSeconds && !weapon->silentShots) {
          if (targetIsLeanPoint()) {
            targetEyeHeight = 0;
            pursueTarget = true;
          } else {
            target = playerTransform;
            current = player;
            targetEyeHeight = aimHeight;
          }
          heardPlayer = true;
          timeout = now + kMemorySeconds;
          return;
        }
      }
    }

    // 3.4 Lean tracking: a player leaning round a corner is aimed at by the lean point.
    if (d < attackRangeAmt) {
      const float lean = std::abs(walker->leanAmount);
      if (d > kLeanTrackingDistance && lean > kLeanTrackingAmount && leanPoint && current == player &&
          (attackedTime + kMemorySeconds > now || heardPlayer)) {
        target = leanPoint;
        current = leanPoint;
        targetEyeHeight = 0;
      }
      if ((d < kLeanTrackingDistance || lean < kLeanTrackingAmount) && targetIsLeanPoint()) {
        target = playerTransform;
        current = player;
        targetEyeHeight = aimHeight;
      }
    }
  }

  // 4. Only the player or a live NPC can be looked at.
  const bool onPlayer = targetIsPlayer();
  if (!(onPlayer || (targetAgent && targetAgent->enabled() && current))) {
    targetVisible = false;
    return;
  }

  // 5. Measure from the eye point to the target's aim point.
  const engine::Transform& aimed = current->transform();
  const engine::Vec3 aim = aimed.position() + aimed.up() * targetEyeHeight;
  targetPos = aim;
  targetDistance = engine::Distance(eye, aim);
  targetDirection = engine::Normalized(aim - eye);

  // 6. Out of reach. Exactly attackRangeAmt away is still looked at.
  if (targetDistance > attackRangeAmt) {
    targetVisible = false;
    sightBlocked = true;
    return;
  }

  // 7. The sight ray, every hit kept in the order the query returns them.
  hits.clear();
  if (engine::PhysicsService* physics = runtime().service<engine::PhysicsService>()) {
    const CostScope cost(Costs().rayQuerySeconds, Costs().rayQueries);
    for (const engine::PhysicsHit& hit : physics->RaycastAll(eye, targetDirection, targetDistance, searchMask)) {
      // Field by field into its place: a braced record built on the stack and copied in stalls
      // on its own partly written bytes (it stood out in profiles of this test).
      HitRecord& record = hits.emplace_back();
      record.point = hit.point;
      record.normal = hit.normal;
      record.distance = hit.distance;
      record.collider = hit.collider;
      record.object = hit.object;
    }
  }
  sightBlocked = false;

  // 8. The facing test: an NPC that is not alert does not see a player behind it.
  if (!huntPlayer && timeout < now && attackedTime + kMemorySeconds < now && onPlayer && !heardPlayer &&
      !(walker && walker->Sprinting())) {
    if (glm::dot(targetDirection, transform().forward()) < kBehindDot) {
      playerIsBehind = true;
      sightBlocked = true;
      targetVisible = false;
      return;
    }
  }

  // 9. Walk the hits in the query's order: the first that is neither the target nor the NPC
  // itself blocks the view; the first on the target ends the walk with a clear view.
  playerIsBehind = false;
  const engine::Transform& self = transform();
  const bool sparesPlayer = factionNum == kPlayerFaction && !playerAttacked;
  const engine::Collider* playerLean = walker ? walker->leanCollider.get() : nullptr;
  for (const HitRecord& hit : hits) {
    const engine::SceneObject* hitObject = hit.object.get();
    const bool onTarget = hitObject && hitObject->transform().IsChildOf(aimed);
    const bool onSelf = !onTarget && hitObject && hitObject->transform().IsChildOf(self);  // needed only off the target
    if (!onTarget && !onSelf) {
      sightBlocked = true;
      break;
    }
    // The player's side holds its fire while the player is in the line.
    const engine::Collider* collider = hit.collider.get();
    if (sparesPlayer && collider && (collider == playerBody || collider == playerLean)) {
      sightBlocked = true;
      break;
    }
    if (onTarget) {
      attackHit = hit;
      break;
    }
    // A hit on the NPC's own body: look past it.
  }

  // 10. A clear view, also when the ray met nothing.
  if (!sightBlocked) {
    targetVisible = true;
    pursueTarget = targetIsLeanPoint();
    return;
  }

  // 11. Blocked: an NPC target that fired within the last 2 s is heard behind its cover.
  if (targetAgent && !huntPlayer && targetAgent->attackTime > now &&
      engine::Distance(transform().position(), aimed.position()) < listenRange) {
    heardTarget = true;
    timeout = now + kMemorySeconds;
  }
  targetVisible = false;
}

void AI::SearchTarget(engine::Vec3 /*position*/) {
  // 1. A shot in progress holds the NPC.
  if (!attackFinished) return;

  // 2. A target NPC that died or vanished ends the fight's memory.
  const bool targetIsPlayer = TargetIsPlayer();
  if (!targetIsPlayer && (!TargetAIComponent || !TargetAIComponent->enabled())) {
    damaged = false;
    timeout = 0;
    return;
  }

  // 3. A hunter's chase is the attack loop's.
  if (huntPlayer) return;

  // 4. Run to where the target is now.
  engine::SceneObject* current = target.get();
  if (!current) return;  // an NPC target whose object was dropped (a change of side)
  speedAmt = runSpeed;
  TravelToPoint(current->transform().position());
}

}  // namespace npc
