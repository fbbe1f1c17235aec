#pragma once
// The backend for machines without a sound device, and for tests: nothing is heard, but every
// voice keeps its play position exactly as a real one would, and each play is recorded.

#include <cstddef>
#include <deque>
#include <string>

#include "platform/engine/audio/audio_system.h"
#include "platform/engine/audio/voice_pool.h"
#include "platform/engine/base/slot_table.h"

namespace engine {

// One start of a voice, as tests read it back.
struct SilentPlayRecord {
  AudioSourceId source;
  std::string clipName;
  bool oneShot = false;
  // Effective gain at the start: the source's volume x the one-shot's scale, clamped.
  float volume = 1.0f;
  // Where the source was and how positional it was at the start.
  Vec3 position{0, 0, 0};
  float spatialBlend = 0.0f;
};

class SilentAudio final : public AudioSystem {
 public:
  // Only the newest records are kept, so a long run without sound does not grow without bound.
  static constexpr size_t kMaxPlayRecords = 1024;

  SilentAudio();

  std::string_view BackendName() const override { return "silent"; }

  AudioSourceId CreateSource() override;
  void DestroySource(AudioSourceId id) override;
  bool IsValid(AudioSourceId id) const override;

  void SetSettings(AudioSourceId id, const AudioSourceSettings& settings) override;
  const AudioSourceSettings* Settings(AudioSourceId id) const override;
  void SetPosition(AudioSourceId id, const Vec3& position) override;

  void SetClip(AudioSourceId id, std::shared_ptr<const AudioClip> clip) override;
  void Play(AudioSourceId id) override;
  void PlayOneShot(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                   float volumeScale = 1.0f) override;
  void Stop(AudioSourceId id) override;

  bool IsPlaying(AudioSourceId id) const override;
  double PlaybackTime(AudioSourceId id) const override;
  int VoiceCount(AudioSourceId id) const override;
  int PlayingVoiceCount() const override;

  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  // Advances every voice by realDeltaSeconds x its source's pitch: a looping main voice wraps, any
  // other voice ends on reaching its clip's length.
  void Update(double realDeltaSeconds) override;

  // Plays in the order they started, oldest first.
  const std::deque<SilentPlayRecord>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }
  // Where the ear was last put, as tests read it back.
  const Vec3& ListenerPosition() const { return listenerPosition_; }
  const Vec3& ListenerForward() const { return listenerForward_; }

 private:
  struct Voice : VoiceState {
    double time = 0.0;  // seconds into the clip
  };
  struct Source {
    AudioSourceSettings settings;
    std::shared_ptr<const AudioClip> clip;
    int mainVoice = -1;  // index into voices_, -1 when the main voice is not playing
  };

  // Starts a voice for `owner`; false when no voice could be had.
  bool StartVoice(AudioSourceId owner, Source& source, std::shared_ptr<const AudioClip> clip,
                  bool oneShot, float volumeScale);
  void EndVoice(int index);
  void Record(AudioSourceId id, const AudioClip& clip, bool oneShot, float volume,
              const AudioSourceSettings& settings);

  SlotTable<Source, AudioSourceId> sources_;
  VoicePool<Voice> voices_;
  std::deque<SilentPlayRecord> played_;
  Vec3 listenerPosition_{0, 0, 0};
  Vec3 listenerForward_{0, 0, 1};
};

}  // namespace engine
