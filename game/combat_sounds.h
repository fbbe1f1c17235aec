#pragma once
// The fights heard: every shot of the player's guns and the soldiers' at its muzzle (shots far
// from the ear as distant fire, the silenced gun quiet), reloads and empty clicks, impacts by the
// surface struck, the crack of a near miss, the hit and kill confirmations and the player's hurt.
// It also ducks the music while gunfire is close and while an ally's reply plays.
//
// One lives in each mission scene; it hears the fights' events through one process-wide
// listener (SubscribeCombatSounds, at start-up) and plays through the audio service's sources.

#include <memory>
#include <vector>

#include "game/sound_library.h"
#include "platform/engine/audio/audio_source_id.h"
#include "platform/engine/core/component.h"
#include "platform/fps/combat_events.h"

namespace game {

class CombatSounds : public engine::Component {
 public:
  // Scene settings.
  float distantRange = 60;      // metres from the ear past which a shot plays as distant fire
  float silencedVolume = 0.3f;  // the silenced gun's shots, against 1 for the others
  float shotMaxDistance = 400;  // metres a shot carries (linear roll-off to silence)
  float impactMaxDistance = 60;
  float duckRange = 25;         // gunfire within this of the ear ducks the music...
  float shotDuck = 0.45f;       // ...to this level...
  float duckHoldSeconds = 1.2f; // ...held this long after the last such shot...
  float duckRecoverSeconds = 1.5f;  // ...then back to full over this long
  float replyDuck = 0.35f;      // the music's level while an ally's reply plays

  static CombatSounds* active;
  // Told of every sound played here, with its distance from the ear (a run that records its
  // output logs them, to find each one in the recording). Process-wide; null: nobody listens.
  using PlayObserver = void (*)(std::string_view slot, float distance);
  static PlayObserver playObserver;

  // One event of the fights, as the listener passes it on.
  void Hear(const fps::CombatEvent& event);
  // Ducks the music as for a reply for `seconds` (the subtitles call it when a reply plays).
  void DuckForReply(double seconds);
  // The slots' clips (made when the component comes alive).
  SoundLibrary& library() { return *library_; }

  static void Describe(engine::Describer<CombatSounds>& d);
  static void ResetForNewRuntime() { active = nullptr; }

 protected:
  void OnCreated() override;
  void OnUpdate() override;
  void OnDestroyed() override;

 public:
  // Plays a slot once at a world point (fully 3D) or at the ear (spatial 0 when `at` is null).
  void PlayAt(std::string_view slot, const engine::Vec3* at, float volume, float maxDistance);

 private:
  engine::AudioSourceId FreeSource();
  engine::Vec3 EarPosition() const;

  std::unique_ptr<SoundLibrary> library_;
  std::vector<engine::AudioSourceId> sources_;
  size_t nextSource_ = 0;
  double lastNearShot_ = -1e9;
  double replyUntil_ = -1e9;
  float duck_ = 1;
};

// What a thing is made of: its own mesh's surface, else its parent's, else bare ground.
engine::SurfaceKind SurfaceOf(const engine::SceneObject* thing);

// Registers the process-wide listener that passes the fights' events to the scene's CombatSounds.
void SubscribeCombatSounds();

}  // namespace game
