#pragma once
// The OpenAL Soft backend. A logical source is only a set of parameters; what sounds are voices
// (AL sources) from one shared pool, so one source can play several one-shots at once.
//
// Frames: the engine is left-handed (z forward), OpenAL right-handed (-z forward), so every
// position and direction crosses over with z negated.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/engine/audio/audio_system.h"
#include "platform/engine/audio/voice_pool.h"
#include "platform/engine/base/slot_table.h"

namespace engine {

class OpenAlAudio final : public AudioSystem {
 public:
  // Opens the named output device (the default one when the name is empty). Returns nullptr and
  // the reason in *error when no device or context can be had; logs nothing itself.
  static std::unique_ptr<OpenAlAudio> Open(Log& log, const AudioBackendOptions& options,
                                           std::string* error);
  // Opens a loopback device: nothing reaches a speaker; RenderLoopback mixes on demand into
  // stereo float at sampleRate Hz (offline rendering, deterministic checks). nullptr and *error
  // when the library lacks loopback support or that format.
  static std::unique_ptr<OpenAlAudio> OpenLoopback(Log& log, int sampleRate, std::string* error);

  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  std::string_view BackendName() const override { return "openal"; }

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
  void Update(double realDeltaSeconds) override;
  void SetOutputPaused(bool paused) override;
  void SetMasterVolume(float volume) override;
  void SetMusicVolume(float volume) override;
  void SetMusicDuck(float level) override;

  // Name of the opened device as the library reports it.
  const std::string& DeviceName() const { return deviceName_; }
  // AL sources made for the pool so far (they are reused, never more than kAudioVoiceLimit).
  int GeneratedVoiceCount() const;
  // AL buffers held for clips: one per mono clip, up to two (as-is and downmix) per stereo clip.
  // A clip's buffers go at the first Update after nothing refers to the clip any more.
  int BufferCount() const;
  // Loopback only: mixes stereoFrames.size() / 2 frames into it, interleaved left, right.
  // False (and nothing written) on a device that is not a loopback one or for an odd size.
  bool RenderLoopback(std::span<float> stereoFrames);

 private:
  // Sounding music voices take the current music level and duck.
  void ReapplyMusicGains();
  // A streamed clip's voice: a few buffers queued in turn, refilled from its decoder each Update.
  struct Streaming {
    std::shared_ptr<ClipStream> stream;
    std::array<ALuint, 3> buffers{};
    std::array<size_t, 3> bufferFrames{};  // frames in each buffer, in queue order
    size_t head = 0;                       // the buffer playing first in the queue
    size_t queued = 0;
    size_t framesDone = 0;                 // frames of the clip played before the first queued
    bool mono = false;                     // downmixed for positional playback
    bool finished = false;                 // the decoder has nothing more (and no loop)
  };
  struct Voice : VoiceState {
    ALuint name = 0;  // the AL source, 0 until first used
    std::shared_ptr<Streaming> streaming;  // set while it plays a streamed clip
  };
  struct Source {
    AudioSourceSettings settings;
    std::shared_ptr<const AudioClip> clip;
    int mainVoice = -1;                  // index into voices_, -1 when not playing
    bool placed = false;                 // a position was given since creation
    Vec3 positionAtLastUpdate{0, 0, 0};  // for the Doppler velocity
    Vec3 velocity{0, 0, 0};              // metres per second, from the last two Updates
  };
  struct ClipBuffers {
    std::shared_ptr<const AudioClip> clip;  // keeps the key alive while the buffers exist
    ALuint asIs = 0;  // the clip's own channels
    ALuint mono = 0;  // the downmix; same buffer as asIs for a mono clip
  };
  // The listener as an orthonormal frame, in engine coordinates.
  struct Listener {
    Vec3 position{0, 0, 0};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 forward{0, 0, 1};
    bool placed = false;
    Vec3 positionAtLastUpdate{0, 0, 0};
    Vec3 velocity{0, 0, 0};
  };

  OpenAlAudio(Log& log, ALCdevice* device, ALCcontext* context,
              LPALCRENDERSAMPLESSOFT renderSamples);
  void MakeCurrent() const;

  bool StartVoice(AudioSourceId owner, Source& source, std::shared_ptr<const AudioClip> clip,
                  bool oneShot, float volumeScale);
  void ReleaseVoice(int index);
  void ReleaseEndedVoices();
  bool IsSounding(const Voice& voice) const;
  // Gain, pitch, loop, roll-off distances and spatial mode.
  void ApplySettings(const Voice& voice, const Source& source) const;
  // Position and Doppler velocity for the spatial mode.
  void ApplyPlacement(const Voice& voice, const Source& source) const;
  void UpdateVelocities(double deltaSeconds);
  void ApplyListener() const;

  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono);
  // Streamed clips: the first buffers queued, and the queue kept full (looping when asked).
  bool StartStream(Voice& voice, const Source& source);
  void RefillStream(Voice& voice, const Source* source);
  // Decodes the next piece into a buffer; its frame count (0 at the end of a clip not looping).
  size_t FillStreamBuffer(Voice& voice, ALuint buffer, bool loop);
  void ReleaseUnusedBuffers();

  Log& log_;
  ALCdevice* device_;
  ALCcontext* context_;
  LPALCRENDERSAMPLESSOFT renderSamples_;  // non-null only on a loopback device
  LPALDEFERUPDATESSOFT deferUpdates_ = nullptr;
  LPALPROCESSUPDATESSOFT processUpdates_ = nullptr;
  bool hasSpatialize_ = false;
  std::string deviceName_;
  bool warnedNoVoice_ = false;
  bool warnedNoBuffer_ = false;

  SlotTable<Source, AudioSourceId> sources_;
  VoicePool<Voice> voices_;
  std::unordered_map<const AudioClip*, ClipBuffers> buffers_;
  Listener listener_;
};

}  // namespace engine
