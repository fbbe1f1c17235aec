// The NPC's fighting behaviour: the attack loop that chases, turns to and shoots at the target
// until it is gone, out of reach or lost for 6 s; the shot routine (wind-up, fire, recovery);
// and the turn routine that swings the body towards a point over a limited time.

#include "npc/ai.h"
#include "npc/npc_attack.h"
#include "platform/engine/audio/audio_source.h"

namespace npc {
namespace {

// Within the first second after the level loads every pass starts with this wait.
constexpr double kLevelSettlingSeconds = 1;
// A lost target is chased this long after it was last seen or heard.
constexpr float kLostTargetSeconds = 6;
// Between passes once the first-pass flag is down.
constexpr double kPassPauseSeconds = 0.3;
// The turn the attack loop asks for: slerp rate per second and time limit.
constexpr float kAttackTurnSpeed = 20;
constexpr float kAttackTurnSeconds = 2;
// After each fire the idle animation is left alone this long.
constexpr float kAttackPoseSeconds = 2;
// The recovery after a fire varies by up to this much.
constexpr float kShotSpread = 0.75f;
// Voices vary their pitch a little so that one clip does not sound canned.
constexpr float kLowestVoicePitch = 0.94f;

}  // namespace

void AI::PlayVocal(const std::vector<engine::AudioClipRef>& clips, float volume) {
  engine::AudioSource* voice = vocalFx.get();
  if (!voice || clips.empty()) return;
  engine::Random& random = runtime().random();
  voice->volume = volume;
  voice->pitch = random.Range(kLowestVoicePitch, 1.0f);
  voice->spatialBlend = 1;
  const engine::AudioClipRef& clip = clips[static_cast<size_t>(random.Index(static_cast<int>(clips.size())))];
  voice->clip = clip;
  voice->PlayOneShot(clip);
  lastTauntTime = Now();
}

void AI::StartTurn(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
  StopRoutine(turnRoutine_);
  turnRoutine_ = StartRoutine(RotateTowards(position, rotationSpeed, turnTimer, attacking));
}

engine::Routine AI::AttackTarget() {
  for (;;) {
    // 1. The level is still settling.
    if (runtime().clock().timeSinceLevelLoad() < kLevelSettlingSeconds) co_await engine::Seconds(kLevelSettlingSeconds);

    // 2. Nothing to fight: the target is gone, or its NPC died (a hunter keeps the player).
    AI* targetAgent = TargetAIComponent.get();
    if (!target || (targetAgent && !targetAgent->enabled() && !huntPlayer)) {
      heardPlayer = false;
      heardTarget = false;
      damaged = false;
      TargetAIComponent = nullptr;
      timeout = 0;
      Trace("AttackTarget", "target gone");
      co_return;
    }

    // 3. A taunt now and then, once the fight has been announced.
    engine::Random& random = runtime().random();
    if (lastTauntTime + tauntDelay < Now() && random.Value() < tauntChance && (alertTaunt || alertSnds.empty()) &&
        !tauntSnds.empty()) {
      PlayVocal(tauntSnds, tauntVol);
    }

    // 4. The alert opens the fight.
    if (!alertTaunt && !alertSnds.empty()) {
      PlayVocal(alertSnds, alertVol);
      alertTaunt = true;
    }

    // 5. How far the target is, before the chase may change it.
    const float distance = engine::Distance(transform().position(), target->transform().position());

    // 6. Chase.
    if (huntPlayer) {
      InitializeAnim();
      target = playerTransform;
      speedAmt = runSpeed;
      if (engine::SceneObject* player = playerTransform.get()) TravelToPoint(player->transform().position());
    } else {
      if (heardPlayer && TargetIsPlayer()) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget(lastVisibleTargetPosition);
      }
      if (heardTarget) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget(lastVisibleTargetPosition);
      }
      if (distance > attackRangeAmt) {
        DropTarget();
        speedAmt = walkSpeed;
        Trace("AttackTarget", "out of reach", distance, "m");
        co_return;
      }
    }

    // 7. The aim point.
    engine::SceneObject* current = target.get();
    if (pursueTarget) {
      if (engine::SceneObject* lean = LeanObject()) lastVisibleTargetPosition = lean->transform().position();
    } else if (current) {
      const engine::Transform& aimed = current->transform();
      lastVisibleTargetPosition = aimed.position() + aimed.up() * targetEyeHeight;
    }

    // 8. Look.
    CanSeeTarget();

    if (targetVisible) {
      // 9.1 Seen: the chase goes on for another 6 s at least.
      timeout = Now() + kLostTargetSeconds;
      if (distance > shootRange) {
        // 9.2 Too far to shoot: run at it.
        if (!huntPlayer) SearchTarget(lastVisibleTargetPosition);
        Trace("AttackTarget", "chase", distance, "m");
      } else {
        // 9.3 Close enough: stand and face it.
        if (!turning) StartTurn(lastVisibleTargetPosition, kAttackTurnSpeed, kAttackTurnSeconds, true);
        speedAmt = 0;
        SetSpeed(0);
        if (engine::NavAgent* feet = agent.get()) feet->speed = 0;
      }
      // 9.4
      InitializeAnim();
      speedAmt = runSpeed;

      // 9.5 How far off its facing the aim point lies, in the horizontal plane.
      const engine::Vec3 toAim = lastVisibleTargetPosition - EyePoint();
      const float angle = engine::Angle(transform().forward(), engine::Vec3{toAim.x, 0, toAim.z});

      // 9.6 Shoot when both strictly within range and angle.
      if (distance < shootRange && angle < shootAngle) {
        if (attackFinished) {
          Trace("AttackTarget", "shoot", distance, "m");
          engine::RoutineHandle shot = StartRoutine(Shoot());
          co_await shot;
        } else {
          speedAmt = 0;
          SetSpeed(0);
          StopAgent();
        }
      } else if (distance <= shootRange) {
        Trace("AttackTarget", "shootRange reached", angle, "deg");
      }
    } else if (!huntPlayer && attackFinished) {
      // 10. Hidden: search until 6 s after it was last seen or heard, then give up.
      if (timeout <= Now()) {
        heardTarget = false;
        heardPlayer = false;
        alertTaunt = false;
        speedAmt = 0;
        SetSpeed(0);
        StopAgent();
        DropTarget();
        Trace("AttackTarget", "target lost", kLostTargetSeconds, "s");
        co_return;
      }
      InitializeAnim();
      speedAmt = runSpeed;
      SetSpeed(runSpeed);
      SearchTarget(lastVisibleTargetPosition);
      Trace("AttackTarget", "search hidden target", timeout - Now(), "s left");
    }

    // 11. Pass pause.
    if (animInit) {
      co_await engine::NextFrame();
    } else {
      co_await engine::Seconds(kPassPauseSeconds);
    }
  }
}

engine::Routine AI::Shoot() {
  // 1. Wind-up: stand still in the attack pose.
  speedAmt = 0;
  attackFinished = false;
  SetSpeed(0);
  StopAgent();
  SetAnimState(kAnimAttack);
  if (engine::Animator* animator = AnimatorComponent.get()) animator->SetTrigger(kAnimAttackTrigger);
  co_await engine::Seconds(delayShootTime);

  // 2. Fire (the attack component may refuse; the routine takes its time all the same).
  if (NPCAttack* attack = NPCAttackComponent.get()) attack->Fire();
  if (cancelAttackTaunt) {
    if (engine::AudioSource* voice = vocalFx.get()) voice->Stop();
  }
  attackTime = Now() + kAttackPoseSeconds;
  const float recovery = delayShootTime + runtime().random().Range(shotDuration, shotDuration + kShotSpread);
  co_await engine::Seconds(recovery);

  // 3. Done.
  attackFinished = true;
  SetAnimState(kAnimIdle);
}

engine::Routine AI::RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
  // 1. Stand still for the turn.
  const float startTime = Now();
  SetSpeed(0);
  StopAgent();

  // 2. Turn a little every frame until time is up or someone calls the turn off.
  while (Now() < startTime + turnTimer && !cancelRotate) {
    turning = true;

    engine::Vec3 aim = position;
    if (pursueTarget) {
      // Round the corner: the lean point is remembered, the aim point left as it is.
      if (engine::SceneObject* lean = LeanObject()) position = lean->transform().position();
      aim = lastVisibleTargetPosition;
    } else {
      engine::SceneObject* current = target.get();
      AI* targetAgent = TargetAIComponent.get();
      if (current && attacking && (current == playerTransform.get() || (targetAgent && targetAgent->enabled()))) {
        const engine::Transform& aimed = current->transform();
        aim = aimed.position() + aimed.up() * targetEyeHeight;
      }
      lastVisibleTargetPosition = aim;
    }

    // 2.3 Straight along an axis there is nothing to turn by.
    const engine::Vec3 direction = aim - transform().position();
    if (direction.x == 0 || direction.z == 0) break;

    // 2.4 Slerp towards the heading, never pitching or rolling.
    const engine::Quat wanted = engine::LookRotation(engine::Vec3{direction.x, 0, direction.z}, engine::kUp);
    engine::Transform& body = transform();
    const engine::Quat turned = engine::Slerp(body.rotation(), wanted, rotationSpeed * GameClock().deltaTime());
    if (body.parent()) {
      body.SetRotation(turned);
      const engine::Vec3 euler = body.eulerAngles();
      body.SetEulerAngles({0, euler.y, 0});
    } else {
      // At the root the world rotation is the one stored (normalised): the yaw is read off it
      // directly and the body written once a frame (a write that changes nothing tells no one).
      const engine::Vec3 euler = engine::EulerAngles(glm::normalize(turned));
      body.SetRotation(engine::Euler({0, euler.y, 0}));
    }

    co_await engine::NextFrame();
  }

  // 3. The turn is over.
  cancelRotate = false;
  turning = false;
}

}  // namespace npc
