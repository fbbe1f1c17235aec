#pragma once
// Clips and WAV images made in code for the audio tests.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio/audio_clip.h"

namespace sf_test {

// A sine tone of `seconds`, the same on every channel.
inline std::shared_ptr<const engine::AudioClip> Tone(const std::string& name, double seconds,
                                                     int sampleRate = 24000, int channels = 1,
                                                     double hz = 440.0, double amplitude = 0.5) {
  const size_t frames = static_cast<size_t>(std::lround(seconds * sampleRate));
  std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(6.283185307179586 * hz * static_cast<double>(i) /
                                              sampleRate);
    for (int c = 0; c < channels; ++c) {
      samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(std::lround(value * 32767.0));
    }
  }
  std::string error;
  auto clip = engine::AudioClip::Create(name, channels, sampleRate, std::move(samples), &error);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

// Folder holding the game's content: as the test runner sets it, else the content folder of the
// source tree these tests were built from.
inline std::filesystem::path ContentDir() {
  if (const char* dir = std::getenv("SF_CONTENT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
         "content";
}

// Builds RIFF/WAVE images chunk by chunk, little-endian.
class WavImage {
 public:
  WavImage& Text(const char* four) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::byte>(four[i]));
    return *this;
  }
  WavImage& U16(uint32_t v) {
    bytes_.push_back(static_cast<std::byte>(v & 0xFF));
    bytes_.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
    return *this;
  }
  WavImage& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  WavImage& Bytes(const std::vector<uint8_t>& raw) {
    for (uint8_t b : raw) bytes_.push_back(static_cast<std::byte>(b));
    return *this;
  }
  // "RIFF" <size> "WAVE"; the size is patched by Finish().
  WavImage& Header() { return Text("RIFF").U32(0).Text("WAVE"); }
  // A plain 16-byte fmt chunk.
  WavImage& Format(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
    const uint32_t align = channels * bits / 8;
    return Text("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(
        bits);
  }
  WavImage& Data(const std::vector<uint8_t>& raw) {
    return Text("data").U32(static_cast<uint32_t>(raw.size())).Bytes(raw);
  }
  std::vector<std::byte> Finish() const {
    std::vector<std::byte> out = bytes_;
    if (out.size() >= 8) {
      const uint32_t size = static_cast<uint32_t>(out.size() - 8);
      for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<std::byte>(size >> (8 * i));
    }
    return out;
  }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace sf_test
