#include "platform/engine/audio/ogg_clip.h"

#include <array>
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

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page with its
// checksum field as zeros.
uint32_t PageCrc(std::span<const std::byte> page) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : ByteAt(page, i);
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc;
}

// Walks the stream page by page before any decoding: every page whole, in order, with its
// checksum right, and the last one marked as the end of the stream. A file cut short or damaged
// anywhere is refused here, before the decoder (which trusts what it reads) sees it. Empty when
// sound, else what is wrong.
std::string CheckPages(std::span<const std::byte> bytes) {
  constexpr size_t kHeader = 27;
  size_t at = 0;
  bool last = false;
  while (at < bytes.size()) {
    if (last) return "bytes after the end of the stream";
    if (bytes.size() - at < kHeader || ByteAt(bytes, at) != 'O' || ByteAt(bytes, at + 1) != 'g' ||
        ByteAt(bytes, at + 2) != 'g' || ByteAt(bytes, at + 3) != 'S' || ByteAt(bytes, at + 4) != 0) {
      return at == 0 ? "not an Ogg stream" : "the stream is cut short or damaged at byte " + std::to_string(at);
    }
    const size_t segments = ByteAt(bytes, at + 26);
    if (bytes.size() - at < kHeader + segments) return "the stream is cut short (its last page is missing)";
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += ByteAt(bytes, at + kHeader + s);
    const size_t length = kHeader + segments + body;
    if (bytes.size() - at < length) return "the stream is cut short (its last page is missing)";
    const auto page = bytes.subspan(at, length);
    const uint32_t stored = static_cast<uint32_t>(ByteAt(page, 22)) | static_cast<uint32_t>(ByteAt(page, 23)) << 8 |
                            static_cast<uint32_t>(ByteAt(page, 24)) << 16 | static_cast<uint32_t>(ByteAt(page, 25)) << 24;
    if (PageCrc(page) != stored) return "a page at byte " + std::to_string(at) + " is damaged (its checksum is wrong)";
    last = (ByteAt(page, 5) & 0x04) != 0;
    at += length;
  }
  if (!last) return "the stream is cut short (its last page is missing)";
  return {};
}

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// Every decoder works inside a fixed arena of its own: a hostile header asking for a huge table
// gets "out of memory" from the decoder instead of reaching the process's allocator.
constexpr size_t kDecoderArenaBytes = size_t{1} << 20;

// A decoder over `bytes` in its own arena (which must outlive it).
std::unique_ptr<stb_vorbis, VorbisCloser> OpenDecoder(std::span<const std::byte> bytes, std::vector<char>& arena,
                                                      int* code) {
  arena.resize(kDecoderArenaBytes);
  stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
  return std::unique_ptr<stb_vorbis, VorbisCloser>(stb_vorbis_open_memory(
      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), code, &alloc));
}

// A long clip's decoder over the file's bytes, which it shares with the clip.
class OggStream final : public ClipStream {
 public:
  OggStream(std::shared_ptr<const std::vector<std::byte>> bytes, int channels)
      : bytes_(std::move(bytes)), channels_(channels) {
    int code = 0;
    vorbis_ = OpenDecoder(*bytes_, arena_, &code);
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
  std::vector<char> arena_;  // declared before the decoder, so it outlives it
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
  if (std::string problem = CheckPages(bytes); !problem.empty()) {
    SetError(error, problem);
    return nullptr;
  }
  int code = 0;
  std::vector<char> arena;
  auto vorbis = OpenDecoder(bytes, arena, &code);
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
