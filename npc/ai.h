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
//   idle.cpp        watch and patrol loops, the next waypoint, footsteps and model yaw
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
  // ---- Links to other objects (found at run time) ---------------------------------------------

  // Created by the NPC spawner, which sets this before starting SpawnNPC itself. While false,
  // every enabling restarts the spawn routine.
  bool spawned = false;
  engine::Ref<engine::SceneObject> playerObj;        // the camera rig's player object
  engine::Ref<engine::SceneObject> playerTransform;  // transform reference: the player object
  engine::Ref<engine::SceneObject> NPCMgrObj;        // the object named "NPC Manager"
  engine::Ref<engine::SceneObject> weaponObj;        // not used
  // The player walker's perceived state on playerObj: body capsule, lean point and collider,
  // lean amount, stance, sprint, last release of a carried object.
  engine::Ref<fps::WalkerStance> FPSWalker;
  engine::Ref<NPCAttack> NPCAttackComponent;                   // the NPC's own attack component
  engine::Ref<fps::WeaponSet> PlayerWeaponsComponent;          // under the rig's weapon object
  engine::Ref<fps::WeaponBehavior> WeaponBehaviorComponent;    // refreshed by the hearing test
  engine::Ref<CharacterDamage> TargetCharacterDamageComponent;  // not used
  engine::Ref<CharacterDamage> CharacterDamageComponent;       // the NPC's own damage component
  engine::Ref<NPCSpawner> NPCSpawnerComponent;                 // set by the spawner that made it
  engine::Ref<NPCRegistry> NPCRegistryComponent;               // on the "NPC Manager" object
  engine::Ref<AI> TargetAIComponent;  // the target's agent when the target is an NPC
  engine::Ref<engine::NavAgent> agent;
  std::vector<engine::Ref<engine::Collider>> colliders;  // the NPC's and its children's
  bool collisionState = false;  // colliders no longer collide with the player's body capsule
  engine::Ref<engine::Component> AnimationComponent;  // not used
  engine::Ref<engine::Animator> AnimatorComponent;   // on objectWithAnims
  float animSpeed = 0;                    // not used
  bool recycleNpcObjOnDeath = false;      // not read by the agent
  // Setting, transform reference: the animated model, the NPC or a child of it; the NPC itself
  // when unset.
  engine::Ref<engine::SceneObject> objectWithAnims;

  // ---- Movement -------------------------------------------------------------------------------

  float randomSpawnChance = 1;  // setting: chance (0..1) that the NPC stays in the level at start
  float runSpeed = 6;           // setting, m/s; also the navigation speed right after spawning
  float walkSpeed = 1;          // setting, m/s; any speed above it animates as running
  float walkAnimSpeed = 1;      // not used
  float runAnimSpeed = 1;       // not used
  float speedAmt = 1;           // the speed the next TravelToPoint applies, m/s
  float lastRunTime = 0;        // game time of the last follow step at running pace
  float idleYaw = 0;            // setting: model yaw relative to the body while standing, degrees
  float movingYaw = 0;          // setting: the same while moving
  float yawAmt = 0;             // current model yaw, degrees

  // ---- Sides and damage -----------------------------------------------------------------------

  int factionNum = 1;               // setting: 1 the player's side, 2 and 3 hostile (factions.h)
  bool ignoreFriendlyFire = false;  // setting: the player's hits never turn the NPC on the player
  bool playerAttacked = false;      // the player hurt it and turned it; never cleared by the agent
  float attackedTime = -16;         // game time of the last damage taken; -16 when enabled
  engine::Ref<engine::SceneObject> myTransform;  // transform reference: the NPC itself
  engine::Vec3 upVec{0, 1, 0};      // world up, captured when enabled

  // ---- Behaviour choice and orders ------------------------------------------------------------

  bool huntPlayer = false;    // setting (the spawner may set it): a hunter
  bool patrolOnce = false;    // setting: stop for good at the last waypoint
  bool walkOnPatrol = true;   // setting: patrol at walking pace; the spawner clears it
  engine::Ref<engine::SceneObject> curWayPoint;  // transform reference: the waypoint approached
  engine::Ref<WaypointGroup> waypointGroup;      // setting (the spawner may set it)
  int firstWaypoint = 1;      // setting: position of the first waypoint in the group, from 1
  bool standWatch = false;    // setting: stand watch even with a waypoint group; spawner clears it
  bool followPlayer = false;  // setting and state: follows the player
  bool followOnUse = false;   // setting: the player may give it orders by using it
  bool leadPlayer = false;    // setting, not read by the agent
  bool orderedMove = false;   // on an ordered move home: running (true) or walking (false)
  bool playerFollow = false;  // not used
  bool animInit = false;         // InitializeAnim: true only between its first and second call
  bool animInitialized = false;  // InitializeAnim: set by its first call, never cleared
  float commandedTime = 0;    // game time of the last follow or stay order
  float talkedTime = 0;       // game time of the last use counted by the joke counter
  bool countBackwards = false;  // the patrol goes towards lower waypoint positions
  float pickNextDestDist = 2.5f;  // setting: arrival radius, m
  engine::Vec3 startPosition{0, 0, 0};  // the home point; the position when enabled
  float spawnTime = 0;  // game time the spawn routine placed the NPC; sight waits 1 s after it

  // ---- Voice and footsteps --------------------------------------------------------------------

  float vocalVol = 0.7f;  // setting: volume of the vocal source
  engine::AudioClipRef stayFx1, stayFx2;      // settings: replies to a stay order
  engine::AudioClipRef followFx1, followFx2;  // settings: replies to a follow order
  engine::AudioClipRef moveToFx1, moveToFx2;  // settings: replies to a move order
  engine::AudioClipRef jokeFx, jokeFx2;       // settings: the joke clips
  int jokeActivate = 33;    // setting: the joke plays on the use that takes the count above it
  float jokePlaying = 0;    // game time the last joke started; -2 x jokeFx's length when enabled
  int jokeCount = 0;        // uses counted in the current quick run
  std::vector<engine::AudioClipRef> tauntSnds;  // setting
  bool cancelAttackTaunt = false;  // setting: firing cuts off a taunt
  float lastTauntTime = 0;
  float tauntDelay = 2;       // setting, s between taunts
  float tauntChance = 0.5f;   // setting: chance of a taunt per attack pass
  float tauntVol = 0.7f;      // setting
  std::vector<engine::AudioClipRef> alertSnds;  // setting
  float alertVol = 0.7f;      // setting
  bool alertTaunt = false;    // the current fight's alert has been given
  engine::Ref<engine::AudioSource> vocalFx;      // created when enabled
  engine::Ref<engine::AudioSource> footstepsFx;  // created when enabled
  std::vector<engine::AudioClipRef> footSteps;   // setting: footstep clips
  float footStepVol = 0.5f;   // setting
  float walkStepTime = 1;     // setting, s between footsteps when walking
  float runStepTime = 1;      // setting, s between footsteps when running
  float stepInterval = 0;     // current s between footsteps; -1 while standing (SetSpeed)
  float stepTime = 0;         // not used

  // ---- Perception and combat ------------------------------------------------------------------

  float shootRange = 15;       // setting, m: closer than this the NPC stops and shoots
  float attackRange = 30;      // setting, m: reach; a hunter gets 2048 at spawn
  float listenRange = 30;      // setting, m: hearing range
  float shotDuration = 0;      // setting, s
  float shootAnimSpeed = 1;    // not used
  float attackRangeAmt = 30;   // current reach (sight range, search radius); attackRange when enabled
  float sneakRangeMod = 0.4f;  // setting: factor on the range at which a crouching player is picked
  float shootAngle = 3;        // setting, degrees
  float delayShootTime = 0.35f;  // setting, s
  float randShotDelay = 0.75f;   // not used
  float eyeHeight = 0.4f;      // setting, m: eye point above the origin along upVec
  bool drawDebugGizmos = false;  // setting: editor drawing (no editor in this build)
  engine::Ref<engine::SceneObject> target;  // transform reference: player, lean point or an NPC
  bool targetVisible = false;  // result of the last sight test
  float lastVisibleTime = 0;   // not used
  engine::Vec3 targetPos{0, 0, 0};  // aim point of the last sight test
  float targetRadius = 0;      // not used
  float attackTime = -16;      // game time until which idle is not forced back; fire sets now + 2
  bool attackFinished = true;  // no shot routine runs; while false TravelToPoint does nothing
  bool turning = false;        // a turn routine is active
  bool cancelRotate = false;   // request to end the active turn
  bool followed = false;       // not read by the agent; the framework's move triggers use it
  float targetDistance = 0;    // eye point to aim point at the last sight test, m
  engine::Vec3 targetDirection{0, 0, 0};  // unit, eye point to aim point at the last sight test
  std::vector<HitRecord> hits;  // every hit of the last sight ray, in the query's order
  bool sightBlocked = false;    // the last sight test found the view blocked
  bool playerIsBehind = false;  // the last sight test found the player behind the NPC
  float targetEyeHeight = 0;    // aim point above the target's origin along its up axis, m
  bool pursueTarget = false;    // the NPC is after the player's lean point
  engine::Vec3 lastVisibleTargetPosition{0, 0, 0};  // the point it turns to and fires at
  float timeout = 0;            // game time until which a lost or heard target is pursued
  bool heardPlayer = false;     // heard the player's gunfire
  bool heardTarget = false;     // heard its NPC target fire
  bool damaged = false;         // the damage component turned it on its attacker
  bool damagedState = false;    // not used
  float lastDamageTime = 0;     // not used by the agent
  engine::LayerMask searchMask = 0;  // layers of the sight ray; layers 0, 10, 11, 13, 20 when enabled
  HitRecord attackHit;          // the sight ray's hit on the target, from the last test that saw it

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
  engine::SceneObject* LeanObject() const;

  static void Describe(engine::Describer<AI>& d);

 protected:
  void OnEnabled() override;
  void OnStarted() override;

 private:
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

  // A reply from the pair (orders.cpp); nothing while a joke plays.
  void PlayReply(const engine::AudioClipRef& first, const engine::AudioClipRef& second, bool checkJoke);
  bool JokePlaying() const;
  // A taunt or alert drawn from `clips` (combat.cpp).
  void PlayVocal(const std::vector<engine::AudioClipRef>& clips, float volume);

  engine::RoutineHandle turnRoutine_;
  engine::RoutineHandle footstepsRoutine_;
  engine::RoutineHandle modelYawRoutine_;
  BehaviourTrace trace_;
};

}  // namespace npc
