#pragma once
// A sound held in memory as 16-bit PCM, shared by every source that plays it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decodes a long clip piece by piece while it plays, so it never sits in memory whole. One per
// voice; used on the audio system's thread only.
class ClipStream {
 public:
  virtual ~ClipStream() = default;
  // Fills `out` with up to out.size() / channels whole frames (interleaved); returns the frames
  // written, fewer than asked at the end of the clip (or where a damaged stream stops).
  virtual size_t Read(std::span<int16_t> out) = 0;
  // Back to the first frame; false when the stream cannot go back.
  virtual bool Restart() = 0;
};

class AudioClip {
 public:
  // Builds a clip from interleaved samples (frame after frame, channel after channel).
  // channels must be 1 or 2, sampleRate > 0 and the sample count a whole number of frames;
  // otherwise returns nullptr and says why in *error (when error is not null).
  static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int sampleRate,
                                                 std::vector<int16_t> samples, std::string* error);
  // A clip of `frames` frames decoded while it plays: `open` makes a fresh stream at its start.
  // Samples() and MonoSamples() are empty for it; the backends stream it.
  using StreamOpener = std::function<std::unique_ptr<ClipStream>()>;
  static std::shared_ptr<const AudioClip> CreateStreamed(std::string name, int channels, int sampleRate,
                                                         size_t frames, StreamOpener open, std::string* error);
  bool Streamed() const { return static_cast<bool>(open_); }
  // A new stream at the clip's start; null for a clip held whole.
  std::unique_ptr<ClipStream> OpenStream() const { return open_ ? open_() : nullptr; }

  // Name the game refers to it by (a WAV file's stem, e.g. "click").
  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  // Frames per second, in Hz.
  int SampleRate() const { return sampleRate_; }
  // Interleaved samples, Channels() per frame.
  const std::vector<int16_t>& Samples() const { return samples_; }
  size_t FrameCount() const { return frames_; }
  // Duration in seconds.
  double Length() const { return static_cast<double>(FrameCount()) / sampleRate_; }

  // One sample per frame: the clip itself when mono, else the average of its two channels.
  // Positional (3D) playback needs mono, so the downmix is made once, at creation.
  std::span<const int16_t> MonoSamples() const;

 private:
  AudioClip() = default;

  std::string name_;
  int channels_ = 1;
  int sampleRate_ = 0;
  std::vector<int16_t> samples_;
  std::vector<int16_t> monoDownmix_;  // empty for a mono clip
  size_t frames_ = 0;
  StreamOpener open_;  // set for a streamed clip
};

// Reads a RIFF/WAVE image already in memory: PCM 8, 16, 24 or 32-bit integer or 32-bit float,
// mono or stereo (WAVE_FORMAT_EXTENSIBLE included), converted to 16-bit. Unknown chunks are
// skipped. Never reads outside `bytes`. Returns nullptr and a one-line reason in *error for a
// file that is not WAVE, is cut short, or uses a format listed neither here.
std::shared_ptr<const AudioClip> ParseWav(std::span<const std::byte> bytes, std::string name,
                                          std::string* error);

// Reads a WAV file with ParseWav; the clip is named after the file's stem. Errors start with the
// path so a log line says which file failed.
std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& path, std::string* error);

// Writes a clip as a canonical 16-bit PCM WAV file (44-byte header). Returns false and the reason
// in *error when the file cannot be written.
bool SaveWav(const std::filesystem::path& path, const AudioClip& clip, std::string* error);

}  // namespace engine
