// sound_gen [output folder]: synthesises the game's button click, background music loop and the
// player's death and drowned clips, and writes them as 16-bit mono WAV files. Pure arithmetic with no randomness from outside, so every
// run writes the same samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/audio/audio_clip.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

int16_t ToSample(double value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic white noise in [-1, 1] (a fixed linear congruential sequence).
class Noise {
 public:
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  uint32_t state_ = 0x5EED1234u;
};

// 60 ms at 44.1 kHz: a bright tick (noise burst) over a short high tone, decaying fast and
// ending exactly at silence so repeated clicks do not pop.
std::vector<int16_t> Click() {
  constexpr int kRate = 44100;
  constexpr int kFrames = kRate * 60 / 1000;  // 2646
  Noise noise;
  std::vector<int16_t> samples(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.0005);
    const double fadeOut = std::min(1.0, (kFrames - 1 - i) / (0.005 * kRate));
    const double tone = 0.55 * std::sin(kTwoPi * 1800.0 * t) * std::exp(-t / 0.010);
    const double tick = 0.35 * noise.Next() * std::exp(-t / 0.003);
    samples[static_cast<size_t>(i)] = ToSample((tone + tick) * attack * fadeOut);
  }
  return samples;
}

// A note shaped to start and end at silence: quick attack, exponential decay, short release.
double NoteEnvelope(int frame, int length, int rate, double decaySeconds) {
  const double t = static_cast<double>(frame) / rate;
  const double attack = std::min(1.0, t / 0.005);
  const double release = std::min(1.0, (length - 1 - frame) / (0.02 * rate));
  return attack * release * std::exp(-t / decaySeconds);
}

// About 5.9 s at 22.05 kHz: an arpeggio over Am - F - C - G with a bass note per chord. Every
// note ends at silence by the last frame, so the loop point is seamless.
std::vector<int16_t> MusicLoop() {
  constexpr int kRate = 22050;
  constexpr int kNoteFrames = 8192;
  constexpr int kNotesPerChord = 4;
  // MIDI notes: bass root, then the arpeggio climbing through the chord.
  struct Chord {
    int bass;
    int arpeggio[kNotesPerChord];
  };
  const Chord chords[] = {
      {45, {57, 60, 64, 69}},  // A minor
      {41, {53, 57, 60, 65}},  // F major
      {48, {60, 64, 67, 72}},  // C major
      {43, {55, 59, 62, 67}},  // G major
  };
  constexpr int kChordFrames = kNoteFrames * kNotesPerChord;
  std::vector<double> mix(static_cast<size_t>(kChordFrames) * std::size(chords), 0.0);

  for (size_t c = 0; c < std::size(chords); ++c) {
    const size_t chordStart = c * kChordFrames;
    const double bassHz = MidiToHz(chords[c].bass);
    for (int i = 0; i < kChordFrames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double env = NoteEnvelope(i, kChordFrames, kRate, 1.2);
      mix[chordStart + static_cast<size_t>(i)] += 0.28 * env * std::sin(kTwoPi * bassHz * t);
    }
    for (int n = 0; n < kNotesPerChord; ++n) {
      const size_t noteStart = chordStart + static_cast<size_t>(n) * kNoteFrames;
      const double hz = MidiToHz(chords[c].arpeggio[n]);
      for (int i = 0; i < kNoteFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = NoteEnvelope(i, kNoteFrames, kRate, 0.25);
        const double phase = kTwoPi * hz * t;
        const double voice = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        mix[noteStart + static_cast<size_t>(i)] += 0.3 * env * voice;
      }
    }
  }
  std::vector<int16_t> samples(mix.size());
  std::transform(mix.begin(), mix.end(), samples.begin(), ToSample);
  return samples;
}

// 1.2 s at 22.05 kHz: the player's death. A groan that falls an octave and a half, rough with
// noise, then the body's thud; it fades to silence at the end.
std::vector<int16_t> PlayerDeath() {
  constexpr int kRate = 22050;
  constexpr int kFrames = kRate * 12 / 10;
  Noise noise;
  std::vector<int16_t> samples(kFrames);
  double phase = 0;
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double pitch = 220.0 * std::pow(2.0, -1.5 * std::min(1.0, t / 0.8));
    phase += kTwoPi * pitch / kRate;
    const double voiceEnvelope = std::min(1.0, t / 0.03) * std::max(0.0, 1.0 - t / 0.85);
    const double voice = (0.45 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.12 * noise.Next()) * voiceEnvelope;
    const double sinceThud = t - 0.9;
    const double thud = sinceThud < 0 ? 0.0
                                      : 0.7 * std::sin(kTwoPi * 60.0 * sinceThud) * std::exp(-sinceThud / 0.06) +
                                            0.25 * noise.Next() * std::exp(-sinceThud / 0.015);
    const double fadeOut = std::min(1.0, (kFrames - 1 - i) / (0.02 * kRate));
    samples[static_cast<size_t>(i)] = ToSample((voice + thud) * fadeOut);
  }
  return samples;
}

// 1.6 s at 22.05 kHz: the player drowned. Bubbles (short rising chirps at uneven times) over a
// low, muffled gurgle that sinks away.
std::vector<int16_t> PlayerDrowned() {
  constexpr int kRate = 22050;
  constexpr int kFrames = kRate * 16 / 10;
  Noise noise;
  std::vector<int16_t> samples(kFrames);
  double muffled = 0;
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A one-pole low pass keeps only the rumble of the noise.
    muffled += 0.02 * (noise.Next() - muffled);
    const double gurgle = 2.5 * muffled * (0.6 + 0.4 * std::sin(kTwoPi * 7.0 * t)) * std::exp(-t / 0.9);
    // A bubble every 0.11 s or so, the gaps stretching as the breath runs out.
    const double slot = std::fmod(t * (9.0 - 3.0 * t), 1.0);
    const double bubbleTime = slot / (9.0 - 3.0 * t);
    const double bubble = 0.35 * std::sin(kTwoPi * (500.0 + 4000.0 * bubbleTime) * bubbleTime) *
                          std::exp(-bubbleTime / 0.012) * std::exp(-t / 0.7);
    const double attack = std::min(1.0, t / 0.01);
    const double fadeOut = std::min(1.0, (kFrames - 1 - i) / (0.03 * kRate));
    samples[static_cast<size_t>(i)] = ToSample((gurgle + bubble) * attack * fadeOut);
  }
  return samples;
}

bool Write(const std::filesystem::path& folder, const std::string& name, int rate,
           std::vector<int16_t> samples) {
  std::string error;
  auto clip = engine::AudioClip::Create(name, 1, rate, std::move(samples), &error);
  const std::filesystem::path file = folder / (name + ".wav");
  if (!clip || !engine::SaveWav(file, *clip, &error)) {
    std::fprintf(stderr, "sound_gen: %s\n", error.c_str());
    return false;
  }
  std::printf("sound_gen: wrote %s (%.3f s, %d Hz, %zu bytes)\n", file.string().c_str(),
              clip->Length(), rate, static_cast<size_t>(std::filesystem::file_size(file)));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : SF_DEFAULT_SOUNDS_DIR;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "sound_gen: cannot create %s: %s\n", folder.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  const bool ok = Write(folder, "click", 44100, Click()) &&
                  Write(folder, "music_loop", 22050, MusicLoop()) &&
                  Write(folder, "player_death", 22050, PlayerDeath()) &&
                  Write(folder, "player_drowned", 22050, PlayerDrowned());
  return ok ? 0 : 1;
}
