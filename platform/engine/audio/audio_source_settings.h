#pragma once
// How a logical audio source sounds: plain data the scene's audio component fills in and pushes.

#include "platform/engine/math/math.h"

namespace engine {

// How loudness falls with distance. Only the linear curve exists: full level up to minDistance,
// silent from maxDistance on, a straight line in between.
enum class AudioRolloff { Linear };

struct AudioSourceSettings {
  // Loudness factor: 0 is silent yet still playing and advancing, 1 the clip as recorded; values
  // above 1 boost, up to kMaxGain.
  float volume = 1.0f;
  // Playback speed factor; also shifts the tone. Clamped to [kMinPitch, kMaxPitch].
  float pitch = 1.0f;
  // Whether the main clip restarts when it reaches its end. One-shots never loop.
  bool loop = false;
  // 0: heard at full level and centred wherever the listener is (menus, music);
  // 1: fully positional (panned and attenuated from `position`); in between: partly both.
  float spatialBlend = 0.0f;
  // Scales the pitch shift caused by the source moving relative to the listener; 0 turns it off.
  // Limited to [0, 5].
  float dopplerLevel = 1.0f;
  // Distances in metres for the roll-off; kept minDistance < maxDistance when applied.
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloff rolloff = AudioRolloff::Linear;
  // Effect routing switches. No effects exist in this engine, so they are kept and reported only.
  bool bypassEffects = false;
  bool bypassListenerEffects = false;
  bool bypassReverbZones = false;
  // Music rather than effects: the player's music level scales the main clip (not one-shots),
  // on top of the master level.
  bool music = false;
  // World position of the emitter, in the engine's frame (left-handed, y up, z forward).
  Vec3 position{0.0f, 0.0f, 0.0f};

  bool operator==(const AudioSourceSettings&) const = default;
};

// Limits every backend applies so a bad value cannot silence, deafen or break playback.
inline constexpr float kMinPitch = 0.05f;
inline constexpr float kMaxPitch = 4.0f;
inline constexpr float kMaxGain = 4.0f;

// pitch limited to [kMinPitch, kMaxPitch]; NaN counts as 1.
float ClampPitch(float pitch);
// gain limited to [0, kMaxGain]; NaN counts as 0.
float ClampGain(float gain);

}  // namespace engine
