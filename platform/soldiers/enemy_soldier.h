#pragma once
// An enemy soldier of a level and its death check.
//
// The death check, run every time damage leaves the soldier's health at 0 or below:
//   1. the soldier's own death handling, once: it is dead from then on, its death sound plays,
//      its navigation agent is switched off and the body lies down where it fell, and stays;
//   2. the first time only: the "soldier counted" event and its minimap marker hidden, then the
//      soldier's counted flag is set, so no soldier counts twice;
//   3. its AI controller (if it has one) is stopped and its health component disabled.

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/minimap/minimap.h"

namespace soldiers {

class EnemySoldier : public engine::Component {
 public:
  // Scene settings.
  engine::Ref<minimap::MinimapMarker> minimapMarker;  // when empty, the first marker below the soldier
  engine::Ref<engine::AudioSource> voice;             // plays deathSound; may be empty
  engine::AudioClipRef deathSound;

  void DeathCheck();

  // How high (m) the fallen body's axis lies above the ground.
  static constexpr float kLyingHeight = 0.3f;

  bool isDead() const { return dead_; }
  // Set right after the soldier's kill was announced.
  bool counted() const { return counted_; }

  static void Describe(engine::Describer<EnemySoldier>& d);

 private:
  void HandleOwnDeath();
  minimap::MinimapMarker* Marker() const;
  bool dead_ = false;
  bool counted_ = false;
};

}  // namespace soldiers
