// The NPC agent's life: what it does when enabled and when it starts, the spawn routine that puts
// it on the navigation mesh and picks its first behaviour, and the movement operations every
// behaviour uses.

#include "npc/ai.h"

#include <memory>

#include "npc/character_damage.h"
#include "npc/npc_attack.h"
#include "npc/npc_registry.h"
#include "npc/npc_spawner.h"
#include "npc/waypoint_group.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/layers.h"

namespace npc {
namespace {

// Where footsteps and the voice are heard from: fully 3D, no Doppler, fading out by 10 m.
constexpr float kVoiceMaxDistance = 10;
// How hard an NPC may speed up and brake, m/s².
constexpr float kSpawnAcceleration = 60;
// A hunter's reach: it never loses the player for distance.
constexpr float kHunterAttackRange = 2048;

}  // namespace

const engine::Clock& AI::GameClock() const { return clock_ ? *clock_ : runtime().clock(); }

float AI::Now() const { return static_cast<float>(GameClock().time()); }

void AI::OnCreated() { clock_ = &runtime().clock(); }

engine::Vec3 AI::EyePoint() const { return transform().position() + upVec * eyeHeight; }

float AI::PlayerAimHeight() const {
  const fps::WalkerStance* walker = FPSWalker.get();
  return walker ? 0.25f * walker->BodyHeight() : 0;
}

engine::SceneObject* AI::LeanObject() const {
  const fps::WalkerStance* walker = FPSWalker.get();
  return walker ? walker->leanObject.get() : nullptr;
}

bool AI::TargetIsLeanPoint() const { return IsLeanPointTarget(target.get(), LeanObject()); }

bool AI::TargetIsPlayer() const { return IsPlayerTarget(target.get(), playerTransform.get(), LeanObject()); }

void AI::SetAnimState(int state) {
  if (engine::Animator* animator = AnimatorComponent.get()) animator->SetInteger(kAnimStateParameter, state);
}

void AI::StopAgent() {
  if (engine::NavAgent* feet = agent.get()) feet->Stop();
}

engine::AudioSource* AI::VoiceSource(engine::Ref<engine::AudioSource>& held, float volume) {
  // A source of its own from an earlier enabling is set up again rather than joined by another:
  // an NPC switched on and off would otherwise pile up sources for good.
  engine::AudioSource* source = held.get();
  if (!source || &source->object() != &object()) source = object().AddComponent<engine::AudioSource>();
  source->spatialBlend = 1;
  source->volume = volume;
  source->pitch = 1;
  source->dopplerLevel = 0;
  source->bypassEffects = true;
  source->bypassListenerEffects = true;
  source->bypassReverbZones = true;
  source->maxDistance = kVoiceMaxDistance;  // the engine's only roll-off is linear
  source->playOnAwake = false;
  return source;
}

// ---- Enabling steps, every time the NPC becomes enabled -------------------------------------

void AI::OnEnabled() {
  // 1. Where it stands is home.
  myTransform = &object();
  upVec = engine::kUp;
  startPosition = transform().position();

  // 2. Nothing hit it and nothing is pursued yet.
  attackedTime = -16;
  timeout = 0;

  // 3. No joke counts as playing.
  if (!jokeFx.empty()) {
    engine::AudioService* audio = runtime().service<engine::AudioService>();
    std::shared_ptr<const engine::AudioClip> clip = audio ? audio->Clip(jokeFx) : nullptr;
    if (clip) jokePlaying = static_cast<float>(-2 * clip->Length());
  }

  // 4. Collisions with the player's body are switched off again by the idle loops.
  collisionState = false;

  // 5, 6. Its own footstep and voice sources.
  footstepsFx = VoiceSource(footstepsFx, footStepVol);
  vocalFx = VoiceSource(vocalFx, vocalVol);

  // 7. What the sight ray sees.
  searchMask = fps::layers::kNpcSightMask;

  // 8. The animated model.
  if (!objectWithAnims) objectWithAnims = &object();
  AnimatorComponent = objectWithAnims->GetComponent<engine::Animator>();

  // 9, 10. The player and the player's weapons, through the camera rig.
  fps::CameraRig* rig = fps::CameraRig::OfMainCamera(runtime());
  playerObj = rig ? rig->playerObj.get() : nullptr;
  playerTransform = playerObj;
  engine::SceneObject* weapons = rig ? rig->weaponObj.get() : nullptr;
  PlayerWeaponsComponent = weapons ? weapons->GetComponentInChildren<fps::WeaponSet>() : nullptr;

  // 11. The player's body and the NPC's own parts.
  FPSWalker = playerObj ? playerObj->GetComponent<fps::WalkerStance>() : nullptr;
  // Without its body NPCs can neither hear the player nor aim at it: a scene fault, said once.
  if (fps::WalkerStance* walker = FPSWalker.get(); walker && !walker->bodyCapsule && !walker->noBodyReported) {
    walker->noBodyReported = true;
    runtime().log().Warning("Player '" + walker->object().path() +
                            "' names no bodyCapsule on its WalkerStance: NPCs cannot see, hear or aim at its body");
  }
  NPCAttackComponent = GetComponent<NPCAttack>();
  CharacterDamageComponent = GetComponent<CharacterDamage>();
  colliders.clear();
  for (engine::Collider* collider : object().GetComponentsInChildren<engine::Collider>()) colliders.emplace_back(collider);

  // 12. Full reach.
  attackRangeAmt = attackRange;

  // 13. Idle.
  SetAnimState(kAnimIdle);

  // 14. An NPC placed in the scene spawns itself; a spawner starts its own NPCs.
  if (!spawned) {
    StopAllRoutines();
    // A shot or a turn cut off here never reaches its last step: without this, the NPC would
    // never travel again (TravelToPoint waits for the shot) and never turn again.
    attackFinished = true;
    turning = false;
    StartRoutine(SpawnNPC());
  }
}

// ---- Start steps, once after the first enabling ---------------------------------------------

void AI::OnStarted() {
  // 1. The spawn roll: an NPC that loses it leaves the level before it is ever registered.
  const float roll = runtime().random().Value();
  if (roll > randomSpawnChance) {
    runtime().Destroy(object());
    return;
  }

  // 2. Register with the NPC manager.
  NPCMgrObj = runtime().Find(kNpcManagerObject);
  NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->GetComponent<NPCRegistry>() : nullptr;
  if (NPCRegistry* registry = NPCRegistryComponent.get()) registry->Register(*this);

  // 3. The player again: the rig may have found it after this NPC was enabled.
  fps::CameraRig* rig = fps::CameraRig::OfMainCamera(runtime());
  playerObj = rig ? rig->playerObj.get() : nullptr;

  // 4. Its feet.
  agent = GetComponent<engine::NavAgent>();
}

// ---- Spawn routine -------------------------------------------------------------------------

engine::Routine AI::SpawnNPC() {
  // 1. Let the start steps (spawn roll, registration) run first.
  co_await engine::Seconds(0.1);

  // 2. Re-enabling places the agent on the mesh where the NPC stands.
  agent = GetComponent<engine::NavAgent>();
  engine::NavAgent* feet = agent.get();
  if (feet) {
    feet->SetEnabled(false);
    feet->SetEnabled(true);
    feet->speed = runSpeed;
    feet->acceleration = kSpawnAcceleration;
  }

  // 3. One more frame for the mesh to be found, then give up for good.
  if (!feet || !feet->isOnNavMesh()) {
    co_await engine::NextFrame();
    feet = agent.get();
    if (!feet || !feet->isOnNavMesh()) {
      runtime().log().Warning(kNoNavMeshMessage);
      co_return;
    }
  }

  // 4. Perception settles from here.
  spawnTime = Now();

  // 5. The routines that run for the NPC's whole life.
  // A spawn restarted by an idle loop (a watcher turned hunter) finds them running already, and
  // a second pair would step and turn twice.
  if (!footstepsRoutine_.running()) footstepsRoutine_ = StartRoutine(PlayFootSteps());
  if (!walkFacingRoutine_.running()) walkFacingRoutine_ = StartRoutine(FaceWalkingDirection());
  if (objectWithAnims.get() != &object() && !modelYawRoutine_.running()) modelYawRoutine_ = StartRoutine(UpdateModelYaw());

  // 6. The first behaviour.
  engine::SceneObject* player = playerTransform.get();
  WaypointGroup* group = waypointGroup.get();
  engine::SceneObject* firstPoint = group ? group->At(firstWaypoint - 1) : nullptr;
  if (huntPlayer) {
    // 6.1 A hunter joins faction 2 and runs at the player from the first moment.
    factionNum = 2;
    TargetPlayer();
    if (player) {
      const engine::Transform& body = player->transform();
      lastVisibleTargetPosition = body.position() + body.up() * targetEyeHeight;
    }
    attackRange = kHunterAttackRange;
    Trace("SpawnNPC", "hunt the player");
    StartRoutine(AttackTarget());
    speedAmt = runSpeed;
    if (engine::SceneObject* playerObject = playerObj.get()) TravelToPoint(playerObject->transform().position());
  } else if (!standWatch && firstPoint) {
    // 6.2 A patroller runs to its first waypoint, which becomes home.
    curWayPoint = firstPoint;
    speedAmt = runSpeed;
    startPosition = firstPoint->transform().position();
    TravelToPoint(startPosition);
    Trace("SpawnNPC", "patrol");
    StartRoutine(Patrol());
  } else {
    // 6.3 Everyone else keeps watch at home.
    TravelToPoint(startPosition);
    Trace("SpawnNPC", "stand watch");
    StartRoutine(StandWatch());
  }
}

// ---- Movement ------------------------------------------------------------------------------

void AI::TravelToPoint(engine::Vec3 position) {
  // A shot in progress holds the NPC where it stands; the caller asks again next pass.
  if (!attackFinished) return;
  if (engine::NavAgent* feet = agent.get()) {
    feet->SetDestination(position);
    feet->isStopped = false;
    feet->speed = speedAmt;
  }
  SetSpeed(speedAmt);
}

void AI::SetSpeed(float speed) {
  const engine::NavAgent* feet = agent.get();
  const bool hasPath = feet && feet->hasPath();
  if (speed > walkSpeed && hasPath) {
    SetAnimState(kAnimRun);
    stepInterval = runStepTime;
  } else if (speed > 0 && hasPath) {
    SetAnimState(kAnimWalk);
    stepInterval = walkStepTime;
  } else {
    // Standing; the attack pose of the last 2 s after a fire is left alone.
    if (attackFinished && attackTime < Now()) SetAnimState(kAnimIdle);
    stepInterval = -1;
  }
}

void AI::InitializeAnim() {
  if (animInit || animInitialized) {
    animInit = false;
  } else {
    animInit = true;
    animInitialized = true;
  }
}

void AI::GoToPosition(engine::Vec3 position, bool runToPos) {
  cancelRotate = true;
  orderedMove = runToPos;
  startPosition = position;
  freshOrder_ = true;
}

void AI::ChangeFaction(int factionChange) {
  factionNum = factionChange;
  DropTarget();
}

// ---- The target ----------------------------------------------------------------------------

void AI::TargetPlayer() {
  target = playerTransform;
  TargetAIComponent = nullptr;
  targetEyeHeight = PlayerAimHeight();
}

void AI::TargetNpc(AI& other) {
  target = &other.object();
  TargetAIComponent = &other;
  targetEyeHeight = other.eyeHeight;
}

void AI::DropTarget(bool forgetAgent) {
  target = nullptr;
  if (forgetAgent) TargetAIComponent = nullptr;
}

// ---- Behaviour trace -----------------------------------------------------------------------

void AI::Trace(const char* routine, const char* branch, float value, const char* unit) {
  const Decision decision{Now(), routine, branch, value, unit};
  const std::string& name = object().name();
  const BehaviourTrace::Outcome outcome = trace_.Record(decision);
  if (outcome == BehaviourTrace::Outcome::Repeat) return;
  if (outcome == BehaviourTrace::Outcome::StormStarted) {
    runtime().log().Warning("NPC '" + name + "' switches " + routine + " more than " +
                            std::to_string(BehaviourTrace::kStormSwitches) + " times a second; its last decisions:\n" +
                            trace_.Describe());
  }
  if (const DecisionWatcher* watcher = DecisionWatcherFor(name)) (*watcher)(*this, decision);
}

// ---- Description ---------------------------------------------------------------------------

void AI::Describe(engine::Describer<AI>& d) {
  // Links.
  d.Field("spawned", &AI::spawned);
  d.Field("playerObj", &AI::playerObj);
  d.Field("playerTransform", &AI::playerTransform);
  d.Field("NPCMgrObj", &AI::NPCMgrObj);
  d.Field("weaponObj", &AI::weaponObj);
  d.Field("FPSWalker", &AI::FPSWalker);
  d.Field("NPCAttackComponent", &AI::NPCAttackComponent);
  d.Field("PlayerWeaponsComponent", &AI::PlayerWeaponsComponent);
  d.Field("WeaponBehaviorComponent", &AI::WeaponBehaviorComponent);
  d.Field("TargetCharacterDamageComponent", &AI::TargetCharacterDamageComponent);
  d.Field("CharacterDamageComponent", &AI::CharacterDamageComponent);
  d.Field("NPCSpawnerComponent", &AI::NPCSpawnerComponent);
  d.Field("NPCRegistryComponent", &AI::NPCRegistryComponent);
  d.Field("TargetAIComponent", &AI::TargetAIComponent);
  d.Field("agent", &AI::agent);
  d.Field("colliders", &AI::colliders);
  d.Field("collisionState", &AI::collisionState);
  d.Field("AnimationComponent", &AI::AnimationComponent);
  d.Field("AnimatorComponent", &AI::AnimatorComponent);
  d.Field("animSpeed", &AI::animSpeed);
  d.Field("recycleNpcObjOnDeath", &AI::recycleNpcObjOnDeath);
  d.Field("objectWithAnims", &AI::objectWithAnims);
  // Movement.
  d.Field("randomSpawnChance", &AI::randomSpawnChance);
  d.Field("runSpeed", &AI::runSpeed);
  d.Field("walkSpeed", &AI::walkSpeed);
  d.Field("walkAnimSpeed", &AI::walkAnimSpeed);
  d.Field("runAnimSpeed", &AI::runAnimSpeed);
  d.Field("speedAmt", &AI::speedAmt);
  d.Field("lastRunTime", &AI::lastRunTime);
  d.Field("idleYaw", &AI::idleYaw);
  d.Field("movingYaw", &AI::movingYaw);
  d.Field("walkTurnSpeed", &AI::walkTurnSpeed);
  d.Field("yawAmt", &AI::yawAmt);
  // Sides and damage.
  d.Field("factionNum", &AI::factionNum);
  d.Field("ignoreFriendlyFire", &AI::ignoreFriendlyFire);
  d.Field("playerAttacked", &AI::playerAttacked);
  d.Field("attackedTime", &AI::attackedTime);
  d.Field("myTransform", &AI::myTransform);
  d.Field("upVec", &AI::upVec);
  // Behaviour choice and orders.
  d.Field("huntPlayer", &AI::huntPlayer);
  d.Field("patrolOnce", &AI::patrolOnce);
  d.Field("walkOnPatrol", &AI::walkOnPatrol);
  d.Field("curWayPoint", &AI::curWayPoint);
  d.Field("waypointGroup", &AI::waypointGroup);
  d.Field("firstWaypoint", &AI::firstWaypoint);
  d.Field("standWatch", &AI::standWatch);
  d.Field("followPlayer", &AI::followPlayer);
  d.Field("followOnUse", &AI::followOnUse);
  d.Field("leadPlayer", &AI::leadPlayer);
  d.Field("orderedMove", &AI::orderedMove);
  d.Field("playerFollow", &AI::playerFollow);
  d.Field("animInit", &AI::animInit);
  d.Field("animInitialized", &AI::animInitialized);
  d.Field("commandedTime", &AI::commandedTime);
  d.Field("talkedTime", &AI::talkedTime);
  d.Field("countBackwards", &AI::countBackwards);
  d.Field("pickNextDestDist", &AI::pickNextDestDist);
  d.Field("startPosition", &AI::startPosition);
  d.Field("spawnTime", &AI::spawnTime);
  // Voice and footsteps.
  d.Field("vocalVol", &AI::vocalVol);
  d.Field("stayFx1", &AI::stayFx1);
  d.Field("stayFx2", &AI::stayFx2);
  d.Field("followFx1", &AI::followFx1);
  d.Field("followFx2", &AI::followFx2);
  d.Field("moveToFx1", &AI::moveToFx1);
  d.Field("moveToFx2", &AI::moveToFx2);
  d.Field("jokeFx", &AI::jokeFx);
  d.Field("jokeFx2", &AI::jokeFx2);
  d.Field("jokeActivate", &AI::jokeActivate);
  d.Field("jokePlaying", &AI::jokePlaying);
  d.Field("jokeCount", &AI::jokeCount);
  d.Field("tauntSnds", &AI::tauntSnds);
  d.Field("cancelAttackTaunt", &AI::cancelAttackTaunt);
  d.Field("lastTauntTime", &AI::lastTauntTime);
  d.Field("tauntDelay", &AI::tauntDelay);
  d.Field("tauntChance", &AI::tauntChance);
  d.Field("tauntVol", &AI::tauntVol);
  d.Field("alertSnds", &AI::alertSnds);
  d.Field("alertVol", &AI::alertVol);
  d.Field("alertTaunt", &AI::alertTaunt);
  d.Field("vocalFx", &AI::vocalFx);
  d.Field("footstepsFx", &AI::footstepsFx);
  d.Field("footSteps", &AI::footSteps);
  d.Field("footStepVol", &AI::footStepVol);
  d.Field("walkStepTime", &AI::walkStepTime);
  d.Field("runStepTime", &AI::runStepTime);
  d.Field("stepInterval", &AI::stepInterval);
  d.Field("stepTime", &AI::stepTime);
  // Perception and combat.
  d.Field("shootRange", &AI::shootRange);
  d.Field("attackRange", &AI::attackRange);
  d.Field("listenRange", &AI::listenRange);
  d.Field("shotDuration", &AI::shotDuration);
  d.Field("shootAnimSpeed", &AI::shootAnimSpeed);
  d.Field("attackRangeAmt", &AI::attackRangeAmt);
  d.Field("sneakRangeMod", &AI::sneakRangeMod);
  d.Field("shootAngle", &AI::shootAngle);
  d.Field("delayShootTime", &AI::delayShootTime);
  d.Field("randShotDelay", &AI::randShotDelay);
  d.Field("eyeHeight", &AI::eyeHeight);
  d.Field("drawDebugGizmos", &AI::drawDebugGizmos);
  d.Field("target", &AI::target);
  d.Field("targetVisible", &AI::targetVisible);
  d.Field("lastVisibleTime", &AI::lastVisibleTime);
  d.Field("targetPos", &AI::targetPos);
  d.Field("targetRadius", &AI::targetRadius);
  d.Field("attackTime", &AI::attackTime);
  d.Field("attackFinished", &AI::attackFinished);
  d.Field("turning", &AI::turning);
  d.Field("cancelRotate", &AI::cancelRotate);
  d.Field("followed", &AI::followed);
  d.Field("targetDistance", &AI::targetDistance);
  d.Field("targetDirection", &AI::targetDirection);
  d.Field("sightBlocked", &AI::sightBlocked);
  d.Field("playerIsBehind", &AI::playerIsBehind);
  d.Field("targetEyeHeight", &AI::targetEyeHeight);
  d.Field("pursueTarget", &AI::pursueTarget);
  d.Field("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition);
  d.Field("timeout", &AI::timeout);
  d.Field("heardPlayer", &AI::heardPlayer);
  d.Field("heardTarget", &AI::heardTarget);
  d.Field("damaged", &AI::damaged);
  d.Field("damagedState", &AI::damagedState);
  d.Field("lastDamageTime", &AI::lastDamageTime);
  d.Field("searchMask", &AI::searchMask);
  // `hits` and `attackHit` are the last ray's results, not settings: they are not described.

  d.Operation("ChangeFaction", &AI::ChangeFaction);
  d.Operation("InitializeAnim", &AI::InitializeAnim);
  d.Operation("CanSeeTarget", &AI::CanSeeTarget);
  d.Routine("SpawnNPC", &AI::SpawnNPC);
  d.Routine("StandWatch", &AI::StandWatch);
  d.Routine("Patrol", &AI::Patrol);
  d.Routine("AttackTarget", &AI::AttackTarget);
  d.Routine("PlayFootSteps", &AI::PlayFootSteps);
  d.Routine("UpdateModelYaw", &AI::UpdateModelYaw);
  d.Routine("Shoot", &AI::Shoot);
  d.Operation("CommandNPC", &AI::CommandNPC);
}

}  // namespace npc
