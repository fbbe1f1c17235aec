#pragma once
// The player character: hit points, damage, and the death hook the game relies on.
//
// Death (hit points below 1), once: the slow-motion flag is cleared, the death sound plays on
// the effects source at full volume (the drowned clip when the walker reports drowning), the
// walker's movement input goes to 0 on both axes and its sprint is cancelled, and the level
// controller's fail routine is started by name. The scene is never reloaded from here.

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/player_hit_log.h"
#include "platform/fps/player_walker.h"

namespace fps {

// The level controller is the game's, so it is reached by the names the game gives it: the
// active object, the routine it starts on death, and the flag that says the level has ended.
inline constexpr char kLevelControllerObject[] = "GameController";
inline constexpr char kLevelFailedRoutine[] = "LevelFailed";
// The same routine told that the player was shot down, started in its place when offered.
inline constexpr char kLevelFailedByDeathRoutine[] = "LevelFailedByPlayerDeath";
inline constexpr char kLevelFinishedField[] = "isFinishedLevel";

class PlayerCharacter : public DamageReceiver {
 public:
  // Scene settings.
  float hitPoints = 100;         // current hit points, with fraction; never below 0
  bool slowMotionActive = false; // the framework's slow-motion flag; cleared on death
  engine::Ref<engine::AudioSource> effectsSource;  // plays the death sounds
  engine::AudioClipRef deathSound;
  engine::AudioClipRef drownedSound;  // when empty, a drowning plays deathSound
  engine::Ref<PlayerWalker> walker;   // when empty, the walker on this object
  // The object that holds the weapon set and the gun sway (the view weapon); the camera rig and
  // the NPCs reach it through the player character.
  engine::Ref<engine::SceneObject> weaponObject;
  // The root-removal option: the player object is kept at the top of the scene hierarchy (the
  // player mover takes it out of its parent at the start). Off, the player stays under the
  // walker's main object. Default false.
  bool removeRootOnStart = false;
  // Aiming down the sights right now; the input settings set it from the aim control.
  bool aiming = false;
  // Run time: every hit taken this mission, in order (also written to the log).
  std::vector<PlayerHitRecord> hitLog;

  void ApplyDamage(const Damage& hit) override;
  bool dead() const { return dead_; }
  bool alive() const override { return !dead_; }

  static void Describe(engine::Describer<PlayerCharacter>& d);

 private:
  void Die();
  PlayerWalker* FindWalker() const;
  bool dead_ = false;
};

// Starts the fail routine of the level controller (the active object named
// kLevelControllerObject, the first of its components that offers kLevelFailedRoutine; its
// kLevelFailedByDeathRoutine instead when it offers that too), unless
// that component's kLevelFinishedField reads true: a level already won or lost is not failed
// again. False, with one log line, when there is no controller to tell.
bool FailLevelOnPlayerDeath(engine::Runtime& runtime);

}  // namespace fps
