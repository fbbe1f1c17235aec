#pragma once
// The fixed set of voices all sources share, and the rule for which one a new play takes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_source_id.h"

namespace engine {

// What every backend's voice carries; backends derive and add their own state.
struct VoiceState {
  bool active = false;
  AudioSourceId owner;
  bool oneShot = false;
  float volumeScale = 1.0f;  // one-shot factor on the owner's volume; 1 for the main voice
  uint64_t startOrder = 0;   // larger = started later
  std::shared_ptr<const AudioClip> clip;
};

template <typename Voice>
class VoicePool {
 public:
  explicit VoicePool(size_t capacity) : capacity_(capacity) { voices_.reserve(capacity); }

  // Index of the voice a new play should use: an idle one, a new one while under capacity, else
  // the oldest one-shot (still active: the caller stops it before reuse). -1 when every voice is
  // some source's main voice.
  int Pick() {
    for (size_t i = 0; i < voices_.size(); ++i) {
      if (!voices_[i].active) return static_cast<int>(i);
    }
    if (voices_.size() < capacity_) {
      voices_.emplace_back();
      return static_cast<int>(voices_.size() - 1);
    }
    int oldest = -1;
    for (size_t i = 0; i < voices_.size(); ++i) {
      if (voices_[i].oneShot &&
          (oldest < 0 || voices_[i].startOrder < voices_[static_cast<size_t>(oldest)].startOrder)) {
        oldest = static_cast<int>(i);
      }
    }
    return oldest;
  }

  // Marks voice `index` as started now for `owner`.
  void Begin(int index, AudioSourceId owner, bool oneShot, float volumeScale,
             std::shared_ptr<const AudioClip> clip) {
    Voice& voice = voices_[static_cast<size_t>(index)];
    voice.active = true;
    voice.owner = owner;
    voice.oneShot = oneShot;
    voice.volumeScale = volumeScale;
    voice.startOrder = ++startCounter_;
    voice.clip = std::move(clip);
  }

  // Marks a voice idle and lets go of its clip.
  void End(int index) {
    Voice& voice = voices_[static_cast<size_t>(index)];
    voice.active = false;
    voice.clip.reset();
  }

  Voice& operator[](int index) { return voices_[static_cast<size_t>(index)]; }
  const Voice& operator[](int index) const { return voices_[static_cast<size_t>(index)]; }
  int Size() const { return static_cast<int>(voices_.size()); }
  size_t Capacity() const { return capacity_; }

 private:
  size_t capacity_;
  std::vector<Voice> voices_;
  uint64_t startCounter_ = 0;
};

}  // namespace engine
