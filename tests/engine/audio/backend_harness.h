#pragma once
// Runs the same behaviour tests on each backend. Time passes differently on each: the silent
// backend counts Update's seconds, the OpenAL loopback device mixes exactly the frames rendered.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio/openal_audio.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/base/log.h"

namespace sf_test {

class SilentHarness {
 public:
  static constexpr const char* kName = "silent";
  bool Open(std::string*) { return true; }
  engine::AudioSystem& Audio() { return audio_; }
  engine::SilentAudio& Silent() { return audio_; }
  void Advance(double seconds) { audio_.Update(seconds); }

 private:
  engine::SilentAudio audio_;
};

class LoopbackHarness {
 public:
  static constexpr const char* kName = "openal loopback";
  static constexpr int kRate = 48000;
  static constexpr int kFramesPerUpdate = 480;  // 10 ms "frames" of the game

  bool Open(std::string* why) {
    audio_ = engine::OpenAlAudio::OpenLoopback(log_, kRate, why);
    return audio_ != nullptr;
  }
  engine::AudioSystem& Audio() { return *audio_; }
  engine::OpenAlAudio& OpenAl() { return *audio_; }

  // Mixes `seconds` of output in game-frame steps, updating after each.
  void Advance(double seconds) {
    long frames = std::lround(seconds * kRate);
    while (frames > 0) {
      const long step = std::min<long>(frames, kFramesPerUpdate);
      scratch_.resize(static_cast<size_t>(step) * 2);
      audio_->RenderLoopback(scratch_);
      audio_->Update(static_cast<double>(step) / kRate);
      frames -= step;
    }
  }

 private:
  engine::Log log_;
  std::unique_ptr<engine::OpenAlAudio> audio_;
  std::vector<float> scratch_;
};

}  // namespace sf_test
