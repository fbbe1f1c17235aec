#include "platform/engine/audio/ogg_clip.h"

#include <cstdint>
#include <vector>

#include "platform/engine/base/regular_file.h"

// The decoder's code lives in the system's stb library; only its declarations are wanted here.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {
namespace {

void SetError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

uint8_t ByteAt(std::span<const std::byte> bytes, size_t i) { return std::to_integer<uint8_t>(bytes[i]); }

// True when the stream's final page is whole and marked as the end of the stream: a download or
// copy cut short loses it, while the decoder would quietly return the part it got.
bool EndsWithLastPage(std::span<const std::byte> bytes) {
  constexpr size_t kHeader = 27;
  if (bytes.size() < kHeader) return false;
  for (size_t start = bytes.size() - kHeader + 1; start-- > 0;) {
    if (ByteAt(bytes, start) != 'O' || ByteAt(bytes, start + 1) != 'g' || ByteAt(bytes, start + 2) != 'g' ||
        ByteAt(bytes, start + 3) != 'S') {
      continue;
    }
    const size_t segments = ByteAt(bytes, start + 26);
    if (start + kHeader + segments > bytes.size()) return false;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += ByteAt(bytes, start + kHeader + s);
    const bool endOfStream = (ByteAt(bytes, start + 5) & 0x04) != 0;
    return endOfStream && start + kHeader + segments + body == bytes.size();
  }
  return false;
}

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// A long clip's decoder over the file's bytes, which it shares with the clip.
class OggStream final : public ClipStream {
 public:
  OggStream(std::shared_ptr<const std::vector<std::byte>> bytes, int channels)
      : bytes_(std::move(bytes)), channels_(channels) {
    int code = 0;
    vorbis_.reset(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes_->data()),
                                         static_cast<int>(bytes_->size()), &code, nullptr));
  }
  size_t Read(std::span<int16_t> out) override {
    if (!vorbis_) return 0;
    size_t frames = 0;
    const size_t want = out.size() / static_cast<size_t>(channels_);
    while (frames < want) {
      const int got = stb_vorbis_get_samples_short_interleaved(
          vorbis_.get(), channels_, out.data() + frames * static_cast<size_t>(channels_),
          static_cast<int>((want - frames) * static_cast<size_t>(channels_)));
      if (got <= 0) break;
      frames += static_cast<size_t>(got);
    }
    return frames;
  }
  bool Restart() override { return vorbis_ && stb_vorbis_seek_start(vorbis_.get()) != 0; }

 private:
  std::shared_ptr<const std::vector<std::byte>> bytes_;
  int channels_;
  std::unique_ptr<stb_vorbis, VorbisCloser> vorbis_;
};

}  // namespace

std::shared_ptr<const AudioClip> ParseOgg(std::span<const std::byte> bytes, std::string name, std::string* error) {
  if (bytes.size() < 4 || ByteAt(bytes, 0) != 'O' || ByteAt(bytes, 1) != 'g' || ByteAt(bytes, 2) != 'g' ||
      ByteAt(bytes, 3) != 'S') {
    SetError(error, "not an Ogg stream");
    return nullptr;
  }
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    SetError(error, "too large");
    return nullptr;
  }
  if (!EndsWithLastPage(bytes)) {
    SetError(error, "the stream is cut short (its last page is missing)");
    return nullptr;
  }
  int code = 0;
  std::unique_ptr<stb_vorbis, VorbisCloser> vorbis(stb_vorbis_open_memory(
      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &code, nullptr));
  if (!vorbis) {
    SetError(error, "not a Vorbis stream the decoder can read (error " + std::to_string(code) + ")");
    return nullptr;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  if (info.channels < 1 || info.channels > 2) {
    SetError(error, std::to_string(info.channels) + " channels; only mono and stereo are played");
    return nullptr;
  }
  if (info.sample_rate < 1000 || info.sample_rate > 192000) {
    SetError(error, "sample rate " + std::to_string(info.sample_rate) + " Hz is out of range");
    return nullptr;
  }
  std::vector<int16_t> samples;
  const unsigned declared = stb_vorbis_stream_length_in_samples(vorbis.get());
  if (declared > kMaxOggFrames) {
    SetError(error, "longer than the " + std::to_string(kMaxOggFrames / 48000) + " s a clip may last");
    return nullptr;
  }
  if (declared > kStreamFromSeconds * info.sample_rate) {
    // Music: kept compressed and decoded while it plays.
    auto owned = std::make_shared<const std::vector<std::byte>>(bytes.begin(), bytes.end());
    const int channels = info.channels;
    return AudioClip::CreateStreamed(
        std::move(name), channels, static_cast<int>(info.sample_rate), declared,
        [owned, channels] { return std::make_unique<OggStream>(owned, channels); }, error);
  }
  samples.reserve(static_cast<size_t>(declared) * static_cast<size_t>(info.channels));
  std::vector<short> chunk(4096 * static_cast<size_t>(info.channels));
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(vorbis.get(), info.channels, chunk.data(),
                                                                static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);
    if (samples.size() / static_cast<size_t>(info.channels) > kMaxOggFrames) {
      SetError(error, "longer than the " + std::to_string(kMaxOggFrames / 48000) + " s a clip may last");
      return nullptr;
    }
  }
  if (samples.empty()) {
    SetError(error, "no sound in the stream");
    return nullptr;
  }
  return AudioClip::Create(std::move(name), info.channels, static_cast<int>(info.sample_rate), std::move(samples),
                           error);
}

std::shared_ptr<const AudioClip> LoadOgg(const std::filesystem::path& path, std::string* error) {
  std::string raw;
  std::string problem;
  if (ReadRegularFile(path, kMaxOggFileBytes, raw, problem) != FileStatus::Ok) {
    SetError(error, problem);
    return nullptr;
  }
  std::string reason;
  auto clip = ParseOgg(std::as_bytes(std::span<const char>(raw)), path.stem().string(), &reason);
  if (!clip) SetError(error, path.string() + ": " + reason);
  return clip;
}

std::shared_ptr<const AudioClip> LoadClipFile(const std::filesystem::path& path, std::string* error) {
  if (path.extension() == ".ogg") return LoadOgg(path, error);
  return LoadWav(path, error);
}

}  // namespace engine
