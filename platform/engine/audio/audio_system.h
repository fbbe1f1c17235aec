#pragma once
// The engine's sound service: logical sources the scene's audio components drive by id, a
// listener that follows the camera, and a per-frame Update. Backends: OpenAL Soft, or a silent one
// that plays nothing yet keeps time the same way, for machines without an output device and tests.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_source_id.h"
#include "platform/engine/audio/audio_source_settings.h"
#include "platform/engine/base/log.h"
#include "platform/engine/math/math.h"

namespace engine {

// Voices shared by all sources (main clips and one-shots together). When all are busy, a new play
// takes over the oldest one-shot.
inline constexpr int kAudioVoiceLimit = 128;

// A logical source has one main voice (its clip, started by Play) plus any number of one-shots
// sounding on top of it, all following the source's settings. Calls with an id that names no
// source do nothing; queries on it answer "not playing" / 0.
class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // "openal" or "silent".
  virtual std::string_view BackendName() const = 0;

  virtual AudioSourceId CreateSource() = 0;
  // Stops its voices and retires the id.
  virtual void DestroySource(AudioSourceId id) = 0;
  // True while the id names a live source.
  virtual bool IsValid(AudioSourceId id) const = 0;

  // Replaces every setting at once; sounding voices follow at once (volume 0 keeps them running).
  // A changed position counts as motion, exactly as SetPosition, so calling this every frame
  // with the emitter's position is as good as SetPosition (and as cheap when only that changed).
  virtual void SetSettings(AudioSourceId id, const AudioSourceSettings& settings) = 0;
  // The settings as last set (bypass switches included); nullptr for an invalid id.
  virtual const AudioSourceSettings* Settings(AudioSourceId id) const = 0;
  // Moves the emitter (world frame, metres); the cheap per-frame path.
  virtual void SetPosition(AudioSourceId id, const Vec3& position) = 0;

  // The clip Play starts. Changing it stops the main voice (one-shots keep sounding); setting the
  // same clip again changes nothing.
  virtual void SetClip(AudioSourceId id, std::shared_ptr<const AudioClip> clip) = 0;
  // Starts the main voice from the clip's beginning, restarting it when already playing. Does
  // nothing without a clip or with an empty one.
  virtual void Play(AudioSourceId id) = 0;
  // Plays `clip` once on top of whatever the source plays, at volume x volumeScale; several may
  // overlap. Never loops. Does nothing with a null or empty clip.
  virtual void PlayOneShot(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                           float volumeScale = 1.0f) = 0;
  // Stops the main voice and the source's one-shots.
  virtual void Stop(AudioSourceId id) = 0;

  // True while the main voice or any one-shot of the source is sounding (at volume 0 too).
  virtual bool IsPlaying(AudioSourceId id) const = 0;
  // Seconds into the main voice's clip; 0 when the main voice is not playing.
  virtual double PlaybackTime(AudioSourceId id) const = 0;
  // Voices of this source sounding now: the main voice and its one-shots.
  virtual int VoiceCount(AudioSourceId id) const = 0;
  // Voices sounding now across all sources.
  virtual int PlayingVoiceCount() const = 0;

  // The ear: position and orientation in the world frame (forward and up need not be exactly
  // orthogonal or unit length). Applied at the next Update.
  virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
  // Once per frame with the real (unscaled) frame time in seconds: moves positions and Doppler
  // velocities to the output and retires voices that ended.
  virtual void Update(double realDeltaSeconds) = 0;

  // The whole output at once, for the window: paused while it is away (every voice keeps its
  // place), a master level over every source, and a music level over the main clips of music
  // sources only (AudioSourceSettings::music). Levels are limited to [0, 1]; NaN counts as 0.
  virtual void SetOutputPaused(bool paused) { outputPaused_ = paused; }
  bool outputPaused() const { return outputPaused_; }
  virtual void SetMasterVolume(float volume) { masterVolume_ = ClampLevel(volume); }
  float masterVolume() const { return masterVolume_; }
  virtual void SetMusicVolume(float volume) { musicVolume_ = ClampLevel(volume); }
  float musicVolume() const { return musicVolume_; }
  // A temporary lowering of the music under loud moments (gunfire close by, a spoken reply), on
  // top of the player's music level: `BgSound`'s own volume is never touched, so music the game
  // silenced stays silent through any duck. Limited to [0, 1]; 1 is no duck.
  virtual void SetMusicDuck(float level) { musicDuck_ = ClampLevel(level); }
  float musicDuck() const { return musicDuck_; }
  // The level a source's main voice is heard at before distance: its volume, times the music
  // level and the duck for music, times the master level. 0 for an invalid id.
  float HeardVolume(AudioSourceId id) const;

 protected:
  // The music level for the main voice of a music source, 1 for any other voice: a one-shot
  // played on a music source (a button's click on the sound object) is an effect.
  float GroupVolume(const AudioSourceSettings& settings, bool oneShot) const {
    return settings.music && !oneShot ? musicVolume_ * musicDuck_ : 1.0f;
  }
  static float ClampLevel(float volume) { return volume >= 0 && volume <= 1 ? volume : (volume > 1 ? 1.0f : 0.0f); }

  bool outputPaused_ = false;
  float masterVolume_ = 1.0f;
  float musicVolume_ = 1.0f;
  float musicDuck_ = 1.0f;
};

enum class AudioBackendChoice {
  Auto,    // OpenAL when an output device opens, else silent (one log line says so)
  Silent,  // never touch the sound hardware
  OpenAL,  // OpenAL; when no device opens, an error line and the silent backend
};

struct AudioBackendOptions {
  // Output device to open; empty = the system's default.
  std::string deviceName;
};

// Never returns null: the game runs the same on either backend. What the sound libraries print
// on their own while the device opens is passed on as info lines of `log`.
std::unique_ptr<AudioSystem> CreateAudioSystem(Log& log, AudioBackendChoice choice,
                                               const AudioBackendOptions& options = {});

}  // namespace engine
