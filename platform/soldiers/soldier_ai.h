#pragma once
// An enemy soldier's fighting behaviour, and the controller it runs on. Its routines belong to
// it, so stopping it ends whatever the soldier was doing; a stopped controller stays stopped.
//
// The behaviour, as routines (soldier_routines.cpp):
//   Live   : watch until alerted, fight until the player is lost or down, watch again.
//   Watch  : a guard holds its post facing the way it was placed; a patroller walks its
//            waypoints in a loop, pausing at each.
//   Fight  : while the player is seen within fire range, engage; otherwise run (navigation
//            mesh) to where the player was last seen or heard; forget after forgetSeconds.
//   Engage : stop, face the player, wait the reaction delay (raising and aiming the rifle),
//            then fire a shot every fireInterval while the player stays in view and in range.
// Each shot strays by ShotSpreadDegrees: its spread, wider for a moving, crouched, prone or
// half-hidden player and beyond the effective range, narrower the longer it has aimed at a
// still player, and twice as wide for an aim time after a hit it took: under fire it loses its
// aim. The difficulty setting scales aim time, spread and damage at mission start.
// What it sees and hears is sensed every frame (OnUpdate), before the routines run:
//   sight   : the player's aim point inside the cone (sightRange, sightAngle) with a clear line;
//   hearing : the player's gun started firing within the last second, unsilenced, within
//             hearingRange.
// A hit (SoldierHealth) alerts it and turns it to the attacker. Its own shots alert every other
// soldier within that soldier's comrade range, who come to fight. It always faces where it is
// going (the navigation agent moves the body but does not turn it), or the player while it
// engages.

#include <vector>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/fps/combat_difficulty.h"
#include "platform/fps/damage_receiver.h"

namespace engine {
class NavAgent;
}
namespace fps {
class PlayerCharacter;
class WeaponSet;
}  // namespace fps

namespace soldiers {

class SoldierAI : public engine::Component {
 public:
  // ---- Scene settings ----
  // Patrol route, walked in order and round again; empty: the soldier guards where it stands.
  std::vector<engine::Ref<engine::SceneObject>> waypoints;
  float waypointPause = 2.0f;  // s standing at each waypoint
  float walkSpeed = 1.6f;      // m/s on patrol and going back to the post
  float runSpeed = 3.8f;       // m/s when chasing
  float turnSpeed = 360.0f;    // degrees/s the body turns at
  float eyeHeight = 1.6f;      // m above the soldier's feet: where it looks and fires from

  float sightRange = 35.0f;    // m
  float sightAngle = 120.0f;   // degrees, the whole cone (half to each side of its facing)
  float hearingRange = 30.0f;  // m, for the player's unsilenced shots
  float comradeRange = 30.0f;  // m: a comrade's shots this close bring it to the fight

  float fireRange = 24.0f;       // m: closer than this, with a clear view, it stops and fires
  float reactionDelay = 0.7f;    // s from seeing the player to its first shot
  float fireInterval = 0.9f;     // s between shots
  float damagePerShot = 6.0f;    // hit points a shot that hits takes from the player
  float spreadDegrees = 3.5f;    // degrees each shot may stray sideways and up or down
  float effectiveRange = 30.0f;  // m: beyond it each metre adds rangeSpreadPerMetre of spread
  float rangeSpreadPerMetre = 0.5f;    // degrees
  float movingSpreadPerSpeed = 1.5f;   // degrees per m/s the player moves: leading a runner is hard
  float steadyAimSeconds = 3.0f;       // s aimed at a still player to halve the spread
  float forgetSeconds = 10.0f;   // s without seeing or hearing the player before it gives up

  engine::Ref<engine::AudioSource> voice;  // plays fireSound; may be empty
  engine::AudioClipRef fireSound;

  // ---- Run-time state ----
  bool alerted = false;       // knows the player is about: fights rather than watches
  bool seesPlayer = false;    // this frame's sight test
  bool engaging = false;      // standing and firing
  int shotsFired = 0;
  int shotsHit = 0;
  engine::Vec3 lastKnownPlayerPosition{0, 0, 0};  // feet, where last seen or heard
  bool chestHidden = false;   // sees only the player's head over cover: aims at the head
  float playerSpeed = 0;      // m/s, the player's ground speed as this soldier watches it
  float steadySince = -16;    // game time since which it has aimed at a still player in view
  float lastAwareTime = -16;  // game time (s) the player was last seen, heard or felt
  float aimLostAt = -16;      // game time of the last hit taken: under fire, the aim is lost

  // Ends every routine of the controller and keeps it from acting again.
  void Stop();
  bool stopped() const { return stopped_; }

  // A hit that left it alive: alert, turn to the attacker, remember where the shot came from;
  // its aim is shaken (a wider spread for an aim time) and its steady aim starts over.
  void TakeHit(const fps::Damage& hit);

  // A comrade fired at the player standing at `playerPosition`: alert, and turn that way.
  void HearGunfire(const engine::Vec3& playerPosition);

  // The player's aim point (the middle of the body) and the soldier's eye; zero without a player.
  engine::Vec3 PlayerAimPoint() const;
  engine::Vec3 EyePoint() const;
  float DistanceToPlayer() const;
  // The player's head (a little under the top of what the stance shows); zero without a player.
  engine::Vec3 PlayerHeadPoint() const;
  // What the next shot may stray (degrees, each way) with the player as it is now seen.
  float ShotSpreadDegrees() const;
  // The aim time, spread and damage after the difficulty's factors.
  float AimSeconds() const { return reactionDelay * difficulty_.aimTime; }
  float ShotDamage() const { return damagePerShot * difficulty_.damage; }

  engine::Routine Live();
  engine::Routine Watch();
  engine::Routine Fight();
  engine::Routine Engage();

  static void Describe(engine::Describer<SoldierAI>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  // Senses.
  bool FindPlayer();
  void Sense();
  void TrackPlayerSpeed();
  bool PlayerDown() const;
  // Motion.
  void MoveTo(const engine::Vec3& point, float speed);
  void StandStill();
  bool Arrived() const;
  void FaceTravel(float seconds);
  void TurnTowards(const engine::Vec3& point, float seconds);
  // Within a few degrees of facing the point (on the ground plane); true when standing on it.
  bool Faces(const engine::Vec3& point) const;
  // Firing.
  void FireAtPlayer();
  bool PlayerInFireRange() const { return seesPlayer && DistanceToPlayer() <= fireRange; }
  float Now() const;

  engine::NavAgent* Agent() const;

  bool stopped_ = false;
  size_t nextWaypoint_ = 0;
  engine::Vec3 post_{0, 0, 0};          // where it stood at the start
  engine::Quat postFacing_{1, 0, 0, 0};
  // Turned towards after a hit, until this game time.
  engine::Vec3 lookPoint_{0, 0, 0};
  float lookUntil_ = -16;
  engine::Ref<engine::SceneObject> player_;
  engine::Ref<fps::PlayerCharacter> playerCharacter_;
  engine::Ref<fps::WeaponSet> playerWeapons_;
  fps::DifficultyScale difficulty_;
  engine::Vec3 lastPlayerPosition_{0, 0, 0};
  bool trackingPlayer_ = false;
};

}  // namespace soldiers
