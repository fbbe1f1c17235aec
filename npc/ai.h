#pragma once
// The NPC agent: one component on every computer-controlled character, holding its authored
// settings (speeds, ranges, sounds, faction, behaviour choice) and its run-time state (target,
// hearing, orders, timers). The framework's NPC parts (registry, damage, attack, spawner) and
// every behaviour of the NPC read and write these fields by name.
//
// Behaviour, one file per subject around this header:
//   agent.cpp       enabling and start steps, the spawn routine, movement and animation pace,
//                   ordered moves and changes of side
//   perception.cpp  the sight and hearing test and the run to the target
//   idle.cpp        watch and patrol loops, the next waypoint, footsteps, walk facing and
//                   model yaw
//   combat.cpp      the attack loop, the shot and the turn
//   orders.cpp      the player's follow and stay orders, the replies and the joke counter
//
// Beside it, the framework's NPC side that works on these fields: npc_registry (roll call,
// closest-target search, move order), character_damage and body_part_damage, npc_attack,
// npc_spawner, waypoint_group, move_trigger, and player_orders (the player's use ray).
//
// The target is set and dropped only through TargetPlayer, TargetNpc and DropTarget, so the
// three fields that make it (target, TargetAIComponent, targetEyeHeight) never disagree.
//
// Conventions: times are game time (scaled seconds since the game started), distances metres,
// angles degrees. A "transform reference" is a handle to the scene object whose transform is
// meant; it reads empty once that object is gone.

#include <vector>

#include "npc/behaviour_trace.h"
#include "npc/npc_animator.h"
#include "platform/engine/animation/animator.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/physics/colliders.h"
#include "platform/engine/physics/physics_types.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"

namespace npc {

class CharacterDamage;
class NPCAttack;
class NPCRegistry;
class NPCSpawner;
class WaypointGroup;

// One hit of a ray as the agent keeps it between passes: handles instead of the query's
// pointers, so a collider destroyed since reads as empty.
struct HitRecord {
  engine::Vec3 point{0, 0, 0};   // world space
  engine::Vec3 normal{0, 0, 0};  // unit, facing back along the ray
  float distance = 0;            // m from the ray's origin
  engine::Ref<engine::Collider> collider;
  engine::Ref<engine::SceneObject> object;  // the collider's object (its transform)
};

// The log line of an NPC that finds no navigation mesh where it stands.
inline constexpr char kNoNavMeshMessage[] =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer to navmesh.";
// The object that carries the NPC registry.
inline constexpr char kNpcManagerObject[] = "NPC Manager";

class AI : public engine::Component {
 public:
  // ==== Settings: authored per NPC in the scene; the defaults apply when nothing is ===========

  // Movement and model.
  float randomSpawnChance = 1;  // chance (0..1) that the NPC stays in the level at start
  float runSpeed = 6;           // m/s; also the navigation speed right after spawning
  float walkSpeed = 1;          // m/s; any speed above it animates as running
  float idleYaw = 0;            // model yaw relative to the body while standing, degrees
  float movingYaw = 0;          // the same while moving
  float walkTurnSpeed = 360;    // degrees/s the body turns towards where its agent walks
  // Transform reference: the animated model, the NPC or a child of it; the NPC itself when unset.
  engine::Ref<engine::SceneObject> objectWithAnims;

  // Sides.
  int factionNum = 1;               // 1 the player's side, 2 and 3 hostile (factions.h)
  bool ignoreFriendlyFire = false;  // the player's hits never turn the NPC on the player

  // Behaviour choice (the NPC spawner may set huntPlayer and waypointGroup, and clears
  // walkOnPatrol and standWatch on the NPCs it makes).
  bool huntPlayer = false;    // a hunter
  bool patrolOnce = false;    // stop for good at the last waypoint
  bool walkOnPatrol = true;   // patrol at walking pace
  engine::Ref<WaypointGroup> waypointGroup;
  int firstWaypoint = 1;      // position of the first waypoint in the group, from 1
  bool standWatch = false;    // stand watch even with a waypoint group
  bool followOnUse = false;   // the player may give it orders by using it
  bool leadPlayer = false;    // not read by the agent; the move order leaves such NPCs alone
  float pickNextDestDist = 2.5f;  // arrival radius, m

  // Voice and footsteps.
  float vocalVol = 0.7f;                      // volume of the vocal source
  engine::AudioClipRef stayFx1, stayFx2;      // replies to a stay order
  engine::AudioClipRef followFx1, followFx2;  // replies to a follow order
  engine::AudioClipRef moveToFx1, moveToFx2;  // replies to a move order (played by the registry)
  engine::AudioClipRef jokeFx, jokeFx2;       // the joke clips
  int jokeActivate = 33;      // the joke plays on the use that takes the count above it
  std::vector<engine::AudioClipRef> tauntSnds;
  bool cancelAttackTaunt = false;  // firing cuts off a taunt
  float tauntDelay = 2;       // s between taunts
  float tauntChance = 0.5f;   // chance of a taunt per attack pass
  float tauntVol = 0.7f;
  std::vector<engine::AudioClipRef> alertSnds;
  float alertVol = 0.7f;
  std::vector<engine::AudioClipRef> footSteps;
  float footStepVol = 0.5f;
  float walkStepTime = 1;     // s between footsteps when walking
  float runStepTime = 1;      // s between footsteps when running

  // Perception and combat.
  float shootRange = 15;       // m: within it the NPC stops and turns; closer than it, it shoots
  float attackRange = 30;      // m: reach; a hunter gets 2048 at spawn
  float listenRange = 30;      // m: hearing range
  float shotDuration = 0;      // s, the shortest recovery after a fire beyond delayShootTime
  float sneakRangeMod = 0.4f;  // read by the registry: factor on the range a crouching player is picked at
  float shootAngle = 3;        // degrees: the widest angle off its facing at which it shoots
  float delayShootTime = 0.35f;  // s of wind-up before a fire
  float eyeHeight = 0.4f;      // m: eye point above the origin along upVec
  bool drawDebugGizmos = false;  // editor drawing (no editor in this build)

  // ==== Written by other parts: each field names its writers ==================================

  // The NPC spawner, before it starts SpawnNPC itself. While false, every enabling restarts the
  // spawn routine.
  bool spawned = false;
  engine::Ref<NPCSpawner> NPCSpawnerComponent;  // the spawner: the spawner that made it

  // The target, set and dropped only through TargetPlayer, TargetNpc and DropTarget: by
  // perception, the registry's closest-target search, the character damage's retaliation, the
  // spawn routine and the attack loop.
  engine::Ref<engine::SceneObject> target;  // transform reference: player, lean point or an NPC
  engine::Ref<AI> TargetAIComponent;        // the target's agent when the target is an NPC
  float targetEyeHeight = 0;                // aim point above the target's origin along its up axis, m

  // The character damage component, at every hit and when a hit turns the NPC.
  float attackedTime = -16;     // game time of the last damage taken; -16 when enabled
  bool playerAttacked = false;  // the player hurt it and turned it; never cleared by the agent
  bool damaged = false;         // turned on its attacker; cleared when the fight ends

  // The player's orders (CommandNPC, the registry's move order) and GoToPosition, which the
  // spawner and the move triggers call too.
  bool followPlayer = false;  // follows the player (also a setting)
  bool orderedMove = false;   // on an ordered move home: running (true) or walking (false)
  engine::Vec3 startPosition{0, 0, 0};  // the home point; the position when enabled
  bool cancelRotate = false;  // request to end the active turn (GoToPosition; cleared by a turn)
  bool followed = false;      // the move triggers' own flag; not read by the agent

  // ==== Run-time state ========================================================================

  // Links, found when enabled and at start.
  engine::Ref<engine::SceneObject> playerObj;        // the camera rig's player object
  engine::Ref<engine::SceneObject> playerTransform;  // transform reference: the player object
  engine::Ref<engine::SceneObject> NPCMgrObj;        // the object named "NPC Manager"
  // The player walker's perceived state on playerObj: body capsule, lean point and collider,
  // lean amount, stance, sprint, last release of a carried object.
  engine::Ref<fps::WalkerStance> FPSWalker;
  engine::Ref<NPCAttack> NPCAttackComponent;                 // the NPC's own attack component
  engine::Ref<fps::WeaponSet> PlayerWeaponsComponent;        // under the rig's weapon object
  engine::Ref<fps::WeaponBehavior> WeaponBehaviorComponent;  // refreshed by the hearing test
  engine::Ref<CharacterDamage> CharacterDamageComponent;     // the NPC's own damage component
  engine::Ref<NPCRegistry> NPCRegistryComponent;             // on the "NPC Manager" object
  engine::Ref<engine::NavAgent> agent;
  std::vector<engine::Ref<engine::Collider>> colliders;  // the NPC's and its children's
  engine::Ref<engine::Animator> AnimatorComponent;       // on objectWithAnims
  engine::Ref<engine::SceneObject> myTransform;          // transform reference: the NPC itself
  engine::Vec3 upVec{0, 1, 0};                           // world up, captured when enabled
  engine::Ref<engine::AudioSource> vocalFx;      // made on the first enabling, set up on each
  engine::Ref<engine::AudioSource> footstepsFx;  // the same

  // Movement, patrol and model.
  float speedAmt = 1;           // the speed the next TravelToPoint applies, m/s
  float lastRunTime = 0;        // game time of the last follow step at running pace
  float yawAmt = 0;             // current model yaw, degrees
  engine::Ref<engine::SceneObject> curWayPoint;  // transform reference: the waypoint approached
  bool countBackwards = false;  // the patrol goes towards lower waypoint positions
  bool collisionState = false;  // colliders no longer collide with the player's body capsule
  bool animInit = false;         // InitializeAnim: true only between its first and second call
  bool animInitialized = false;  // InitializeAnim: set by its first call, never cleared
  float spawnTime = 0;  // game time the spawn routine placed the NPC; sight waits 1 s after it
  float stepInterval = 0;  // current s between footsteps; -1 while standing (SetSpeed)

  // Orders and voice.
  float commandedTime = 0;  // game time of the last follow or stay order
  float talkedTime = 0;     // game time of the last use counted by the joke counter
  float jokePlaying = 0;    // game time the last joke started; -2 x jokeFx's length when enabled
  int jokeCount = 0;        // uses counted in the current quick run
  float lastTauntTime = 0;  // game time of the last taunt or alert
  bool alertTaunt = false;  // the current fight's alert has been given

  // Perception's results.
  bool targetVisible = false;  // result of the last sight test
  engine::Vec3 targetPos{0, 0, 0};  // aim point of the last sight test
  float targetDistance = 0;    // eye point to aim point at the last sight test, m
  engine::Vec3 targetDirection{0, 0, 0};  // unit, eye point to aim point at the last sight test
  std::vector<HitRecord> hits;  // every hit of the last sight ray, in the query's order
  bool sightBlocked = false;    // the last sight test found the view blocked
  // The last sight test found the player behind the NPC; the character damage reads it (a
  // melee hit from behind).
  bool playerIsBehind = false;
  bool pursueTarget = false;    // the NPC is after the player's lean point
  bool heardPlayer = false;     // heard the player's gunfire
  bool heardTarget = false;     // heard its NPC target fire
  float timeout = 0;            // game time until which a lost or heard target is pursued
  engine::LayerMask searchMask = 0;  // layers of the sight ray; layers 0, 10, 11, 13, 20 when enabled
  HitRecord attackHit;          // the sight ray's hit on the target, from the last test that saw it

  // Combat.
  float attackRangeAmt = 30;   // current reach (sight range, search radius); from attackRange each pass
  engine::Vec3 lastVisibleTargetPosition{0, 0, 0};  // the point it turns to and fires at
  float attackTime = -16;      // game time until which idle is not forced back; a fire sets now + 2
  bool attackFinished = true;  // no shot routine runs; while false TravelToPoint does nothing
  bool turning = false;        // a turn routine is active

  // ==== Declared for the scene files, read by nothing yet =====================================

  engine::Ref<engine::SceneObject> weaponObj;
  engine::Ref<CharacterDamage> TargetCharacterDamageComponent;
  engine::Ref<engine::Component> AnimationComponent;
  float animSpeed = 0;
  bool recycleNpcObjOnDeath = false;
  float walkAnimSpeed = 1;
  float runAnimSpeed = 1;
  bool playerFollow = false;
  float stepTime = 0;
  float shootAnimSpeed = 1;
  float randShotDelay = 0.75f;
  float lastVisibleTime = 0;
  float targetRadius = 0;
  bool damagedState = false;
  float lastDamageTime = 0;

  // ---- Operations -----------------------------------------------------------------------------

  // The spawn routine: waits 0.1 s, puts the agent on the navigation mesh (or logs
  // kNoNavMeshMessage and stays inert) and chooses hunting, patrolling or standing watch.
  engine::Routine SpawnNPC();
  // Heads for `position` at speedAmt; ignored while a shot routine runs.
  void TravelToPoint(engine::Vec3 position);
  // Animation state and footstep pace for `speed` (m/s); the navigation speed is not touched.
  void SetSpeed(float speed);
  // First-pass flag of the behaviour loops.
  void InitializeAnim();
  // An ordered move: the home point becomes `position`, reached running when `runToPos`.
  void GoToPosition(engine::Vec3 position, bool runToPos);
  // Changes sides and drops the target.
  void ChangeFaction(int factionChange);

  // ---- The target: the one way to set and drop it ---------------------------------------------

  // The player: its transform, aimed at PlayerAimHeight(); no target agent.
  void TargetPlayer();
  // Another NPC: its object, its agent and its eye height.
  void TargetNpc(AI& other);
  // No target. TargetAIComponent is kept (a change of side keeps it) unless `forgetAgent`.
  void DropTarget(bool forgetAgent = false);

  // Perception: the sight and hearing test, which sets the result fields.
  void CanSeeTarget();
  // Runs to the target's current position; `position` plays no part.
  void SearchTarget(engine::Vec3 position);

  // Idle behaviour (idle.cpp).
  engine::Routine StandWatch();
  engine::Routine Patrol();
  // The waypoint after the one at `curWaypointNumber`, back and forth along the group; null
  // when the group has no waypoint there. `currentWaypoint` plays no part.
  engine::SceneObject* PickNextWaypoint(engine::SceneObject* currentWaypoint, int curWaypointNumber);
  engine::Routine PlayFootSteps();
  engine::Routine UpdateModelYaw();
  // While the agent walks a path and is not stopped, the body turns towards its horizontal
  // velocity at walkTurnSpeed; a turn (RotateTowards) stops the agent first, so the two never
  // write the body in one frame.
  engine::Routine FaceWalkingDirection();

  // Combat (combat.cpp).
  engine::Routine AttackTarget();
  engine::Routine Shoot();
  engine::Routine RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
  // Stops the turn routine this agent started last, if it still runs, and starts a new one.
  void StartTurn(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);

  // Orders (orders.cpp): a use by the player toggles following and staying.
  void CommandNPC();

  // ---- Behaviour trace ------------------------------------------------------------------------

  const BehaviourTrace& trace() const { return trace_; }
  // Records a decision of `routine` (see BehaviourTrace); `unit` non-null when `value` counts.
  void Trace(const char* routine, const char* branch, float value = 0, const char* unit = nullptr);

  // ---- Points used by perception and the framework ----------------------------------------

  engine::Vec3 EyePoint() const;
  // 0.25 x the height of the player walker's body capsule; 0 without one.
  float PlayerAimHeight() const;
  // `target` is the player's transform or the player's lean point.
  bool TargetIsPlayer() const;
  // `target` is the player's lean point.
  bool TargetIsLeanPoint() const;
  // The same rules for a target object already read, with the player's objects already read.
  static bool IsPlayerTarget(const engine::SceneObject* current, const engine::SceneObject* player,
                             const engine::SceneObject* lean) {
    return current && (current == player || current == lean);
  }
  static bool IsLeanPointTarget(const engine::SceneObject* current, const engine::SceneObject* lean) {
    return lean && current == lean;
  }
  engine::SceneObject* LeanObject() const;

  static void Describe(engine::Describer<AI>& d);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnStarted() override;

 private:
  const engine::Clock& GameClock() const;
  float Now() const;
  void SetAnimState(int state);
  void StopAgent();
  // The two sources the NPC speaks and steps with: made on the first enabling, set up again on
  // every later one.
  engine::AudioSource* VoiceSource(engine::Ref<engine::AudioSource>& source, float volume);

  // Steps shared by the idle loops (idle.cpp).
  // The look-out step; true when the attack loop is to start (the caller starts and waits).
  bool LookOutFindsEnemy();
  void StopStep();
  void FollowStep(bool initializeAnimFirst);
  // Far NPCs think less often: one the crowd steers at its distant level (far from the player
  // and out of the camera's view) looks out only every kFarPassEvery passes, and on its own
  // frame of every kFarTurnFrames, so that their look-outs spread evenly over the frames;
  // never while something calls for it (KeepsFullPace).
  bool ThinksFar() const;
  bool OnThinkingTurn() const;
  // A target, a hit in the last 6 s, something heard or within earshot, a fresh order: the
  // NPC looks out at the near pace.
  bool KeepsFullPace() const;
  // The player's gunfire is loud and near enough for the hearing test to take it (perception.cpp).
  bool GunfireWithinEarshot() const;
  // The time scale is 0: no game time passed this frame.
  bool Paused() const;
  // The beat of the idle passes: a pause starts shorter by the frames the last far pause waited
  // for its turn (TakeFarShift), and its end (EndPassPause) records those and takes the fresh
  // order as heard.
  double TakeFarShift();
  void EndPassPause(double frameWaitFrom);

  // A reply from the pair (orders.cpp); nothing while a joke plays.
  void PlayReply(const engine::AudioClipRef& first, const engine::AudioClipRef& second, bool checkJoke);
  bool JokePlaying() const;
  // A taunt or alert drawn from `clips` (combat.cpp).
  void PlayVocal(const std::vector<engine::AudioClipRef>& clips, float volume);

  // The runtime's clock, found once: every pass and every turn frame asks the time.
  const engine::Clock* clock_ = nullptr;
  // An order or a new home point came since the last pass pause ended (CommandNPC, GoToPosition).
  bool freshOrder_ = false;
  // Game seconds the last far pause spent waiting for its frame; the next pause is that much
  // shorter, so a far NPC's passes keep the 0.3 s beat of a near one.
  double farShift_ = 0;
  engine::RoutineHandle turnRoutine_;
  engine::RoutineHandle footstepsRoutine_;
  engine::RoutineHandle modelYawRoutine_;
  engine::RoutineHandle walkFacingRoutine_;
  BehaviourTrace trace_;
};

}  // namespace npc
