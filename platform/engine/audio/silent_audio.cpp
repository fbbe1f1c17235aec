#include "platform/engine/audio/silent_audio.h"

#include <cmath>

namespace engine {

SilentAudio::SilentAudio() : voices_(kAudioVoiceLimit) {}

AudioSourceId SilentAudio::CreateSource() { return sources_.Insert(Source{}); }

void SilentAudio::DestroySource(AudioSourceId id) {
  // Stop has to come first: it returns at once for an id that no longer resolves, so erasing
  // earlier would leave the voices active without a source.
  Stop(id);
  sources_.Erase(id);
}

bool SilentAudio::IsValid(AudioSourceId id) const { return sources_.Find(id) != nullptr; }

void SilentAudio::SetSettings(AudioSourceId id, const AudioSourceSettings& settings) {
  if (Source* source = sources_.Find(id)) source->settings = settings;
}

const AudioSourceSettings* SilentAudio::Settings(AudioSourceId id) const {
  const Source* source = sources_.Find(id);
  return source ? &source->settings : nullptr;
}

void SilentAudio::SetPosition(AudioSourceId id, const Vec3& position) {
  if (Source* source = sources_.Find(id)) source->settings.position = position;
}

void SilentAudio::SetClip(AudioSourceId id, std::shared_ptr<const AudioClip> clip) {
  Source* source = sources_.Find(id);
  // Setting the clip already held leaves the main voice playing. A different clip, or null, ends
  // it, while one-shots play on from their own clip pointer.
  if (source == nullptr || source->clip == clip) return;
  if (source->mainVoice >= 0) EndVoice(source->mainVoice);
  source->clip = std::move(clip);
}

void SilentAudio::Play(AudioSourceId id) {
  Source* source = sources_.Find(id);
  if (source == nullptr || source->clip == nullptr || source->clip->FrameCount() == 0) return;
  // A restart frees its own slot first, so Pick then has an idle voice to return. Without this the
  // old voice would play on with no mainVoice pointing at it.
  if (source->mainVoice >= 0) EndVoice(source->mainVoice);
  StartVoice(id, *source, source->clip, /*oneShot=*/false, 1.0f);
}

void SilentAudio::PlayOneShot(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                              float volumeScale) {
  Source* source = sources_.Find(id);
  if (source == nullptr || clip == nullptr || clip->FrameCount() == 0) return;
  StartVoice(id, *source, std::move(clip), /*oneShot=*/true, volumeScale);
}

void SilentAudio::Stop(AudioSourceId id) {
  if (sources_.Find(id) == nullptr) return;
  for (int i = 0; i < voices_.Size(); ++i) {
    if (voices_[i].active && voices_[i].owner == id) EndVoice(i);
  }
}

bool SilentAudio::IsPlaying(AudioSourceId id) const { return VoiceCount(id) > 0; }

double SilentAudio::PlaybackTime(AudioSourceId id) const {
  const Source* source = sources_.Find(id);
  // Only the main voice has a time here, so a source with nothing but one-shots reports 0 although
  // IsPlaying is true.
  if (source == nullptr || source->mainVoice < 0) return 0.0;
  return voices_[source->mainVoice].time;
}

int SilentAudio::VoiceCount(AudioSourceId id) const {
  if (sources_.Find(id) == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < voices_.Size(); ++i) {
    if (voices_[i].active && voices_[i].owner == id) ++count;
  }
  return count;
}

int SilentAudio::PlayingVoiceCount() const {
  int count = 0;
  for (int i = 0; i < voices_.Size(); ++i) count += voices_[i].active ? 1 : 0;
  return count;
}

void SilentAudio::SetListener(const Vec3& position, const Vec3& forward, const Vec3&) {
  listenerPosition_ = position;
  listenerForward_ = forward;
}

void SilentAudio::Update(double realDeltaSeconds) {
  if (!(realDeltaSeconds > 0.0)) return;  // also skips NaN
  for (int i = 0; i < voices_.Size(); ++i) {
    Voice& voice = voices_[i];
    if (!voice.active) continue;
    const Source* source = sources_.Find(voice.owner);
    const double pitch = source ? ClampPitch(source->settings.pitch) : 1.0;
    const double length = voice.clip->Length();
    voice.time += realDeltaSeconds * pitch;
    if (voice.time < length) continue;
    if (!voice.oneShot && source != nullptr && source->settings.loop) {
      // With a 2 s clip, a voice at 1.5 s that advances 1 s reaches 2.5 and wraps to 0.5. The
      // remainder also covers a step longer than the clip: 5 s wraps to 1.
      voice.time = std::fmod(voice.time, length);
    } else {
      EndVoice(i);
    }
  }
}

bool SilentAudio::StartVoice(AudioSourceId owner, Source& source,
                             std::shared_ptr<const AudioClip> clip, bool oneShot,
                             float volumeScale) {
  const int index = voices_.Pick();
  if (index < 0) return false;
  if (voices_[index].active) EndVoice(index);  // taking over the oldest one-shot
  Record(owner, *clip, oneShot, ClampGain(source.settings.volume * volumeScale), source.settings);
  voices_.Begin(index, owner, oneShot, volumeScale, std::move(clip));
  voices_[index].time = 0.0;
  if (!oneShot) source.mainVoice = index;
  return true;
}

void SilentAudio::EndVoice(int index) {
  Voice& voice = voices_[index];
  if (!voice.oneShot) {
    if (Source* source = sources_.Find(voice.owner); source && source->mainVoice == index) {
      source->mainVoice = -1;
    }
  }
  voices_.End(index);
}

void SilentAudio::Record(AudioSourceId id, const AudioClip& clip, bool oneShot, float volume,
                         const AudioSourceSettings& settings) {
  if (played_.size() == kMaxPlayRecords) played_.pop_front();
  played_.push_back(SilentPlayRecord{id, clip.Name(), oneShot, volume, settings.position, settings.spatialBlend});
}

}  // namespace engine
