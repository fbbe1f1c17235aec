#pragma once
// The game-state singleton: a plain process-wide object that carries the kill counter of the
// running level and two reward flags between the components of the gameplay scene.

#include <cstdint>

namespace game {

class GameManager {
 public:
  // Creates the instance on first use, every field zero or false.
  static GameManager& Instance();

  // Enemy soldiers killed in the running level: reset by the level controller at level start,
  // raised by one per counted soldier death.
  int32_t KilledEnemiesCount = 0;
  int32_t RandomLevelKey = 0;  // kept for saved-state parity; nothing reads it
  bool IsSoundPlaying = false; // kept for saved-state parity; nothing reads it
  bool IsForHealth = false;    // set when a health reward video is asked for

  // A new runtime forgets the instance, so each test starts from fresh process state.
  static void ResetForNewRuntime();

 private:
  GameManager() = default;
  static GameManager* instance;
};

}  // namespace game
