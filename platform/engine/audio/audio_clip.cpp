#include "platform/engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/engine/base/regular_file.h"

namespace engine {
namespace {

// Lets failure paths report without first testing whether the caller passed an error string.
void SetError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

// Little-endian reads from a bounded byte range; every read is checked against the end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  size_t Remaining() const { return bytes_.size() - offset_; }
  size_t Offset() const { return offset_; }

  // Compares with what is left instead of adding to the offset first, so a huge count cannot wrap
  // around. On failure the position stays where it was.
  bool Skip(size_t count) {
    if (count > Remaining()) return false;
    offset_ += count;
    return true;
  }
  std::optional<uint32_t> U32() { return Read(4); }
  std::optional<uint16_t> U16() {
    auto v = Read(2);
    if (!v) return std::nullopt;
    return static_cast<uint16_t>(*v);
  }
  // Four ASCII characters of a chunk id.
  std::optional<std::string> Tag() {
    if (Remaining() < 4) return std::nullopt;
    std::string tag(reinterpret_cast<const char*>(bytes_.data() + offset_), 4);
    offset_ += 4;
    return tag;
  }
  // The caller must have checked count against Remaining() first: subspan past the end is
  // undefined. The result is a view into the same bytes, not a copy.
  std::span<const std::byte> Take(size_t count) {
    auto part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
  }

 private:
  // Shared by U16 and U32; count may be at most 4, the width of the result. A failed read consumes
  // nothing.
  std::optional<uint32_t> Read(size_t count) {
    if (count > Remaining()) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
      // The first byte is the lowest, whatever the host's byte order: 44 AC 00 00 (hex) gives 0x44
      // | 0xAC << 8 = 0xAC44, which is 44100.
      value |= static_cast<uint32_t>(std::to_integer<uint8_t>(bytes_[offset_ + i])) << (8 * i);
    }
    offset_ += count;
    return value;
  }

  std::span<const std::byte> bytes_;
  // Must not exceed bytes_.size(), or the unsigned subtraction in Remaining() would wrap to a huge
  // number.
  size_t offset_ = 0;
};

// About ten minutes of stereo 48 kHz 16-bit sound: clips are effects and loops, not albums.
constexpr size_t kMaxWavFileBytes = size_t{128} << 20;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Once ReadFormat has returned it, channels is 1 or 2, the rate is positive and blockAlign is not
// zero. ParseWav divides by blockAlign and DecodeSample picks its branch on the strength of that.
struct WavFormat {
  uint16_t encoding = 0;  // kFormatPcm or kFormatFloat once resolved
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;
};

// Reads the fields in file order, then tests them together, since a single missing one makes the
// chunk unusable. The byte rate has to be present but its value is not used.
std::optional<WavFormat> ReadFormat(std::span<const std::byte> chunk, std::string* error) {
  ByteReader in(chunk);
  auto encoding = in.U16();
  auto channels = in.U16();
  auto rate = in.U32();
  auto byteRate = in.U32();
  auto blockAlign = in.U16();
  auto bits = in.U16();
  if (!encoding || !channels || !rate || !byteRate || !blockAlign || !bits) {
    SetError(error, "fmt chunk is shorter than 16 bytes");
    return std::nullopt;
  }
  WavFormat format;
  format.encoding = *encoding;
  if (format.encoding == kFormatExtensible) {
    // cbSize, valid bits, channel mask, then a GUID whose first two bytes are the real format.
    auto extraSize = in.U16();
    // The 22 extra bytes are 2 of valid bits, 4 of channel mask and 16 of GUID. Skipping 6 passes
    // the first two and lands on the GUID.
    if (!extraSize || *extraSize < 22 || !in.Skip(6)) {
      SetError(error, "extensible fmt chunk is cut short");
      return std::nullopt;
    }
    auto subFormat = in.U16();
    if (!subFormat) {
      SetError(error, "extensible fmt chunk is cut short");
      return std::nullopt;
    }
    format.encoding = *subFormat;
  }
  format.channels = *channels;
  // A rate above the int range would turn negative in the cast; capping it first leaves 0 as the
  // one value the check below refuses.
  format.sampleRate = static_cast<int>(std::min<uint32_t>(*rate, std::numeric_limits<int>::max()));
  format.bitsPerSample = *bits;
  format.blockAlign = *blockAlign;

  // Must list the same widths as DecodeSample, whose default branch takes any other PCM width for
  // 32-bit.
  const bool pcm = format.encoding == kFormatPcm &&
                   (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                    format.bitsPerSample == 24 || format.bitsPerSample == 32);
  const bool flt = format.encoding == kFormatFloat && format.bitsPerSample == 32;
  if (!pcm && !flt) {
    SetError(error, "unsupported sample format (format tag " + std::to_string(format.encoding) +
                        ", " + std::to_string(format.bitsPerSample) +
                        " bits); only 8/16/24/32-bit PCM and 32-bit float are read");
    return std::nullopt;
  }
  if (format.channels != 1 && format.channels != 2) {
    SetError(error, "unsupported channel count " + std::to_string(format.channels) +
                        "; only mono and stereo are read");
    return std::nullopt;
  }
  if (format.sampleRate <= 0) {
    SetError(error, "sample rate is 0");
    return std::nullopt;
  }
  // Stereo 16-bit must give 2 * 16 / 8 = 4. This keeps the frame size non-zero and equal to
  // channels times sample bytes, so ParseWav can step sample by sample without drifting out of the
  // frames.
  if (format.blockAlign != format.channels * format.bitsPerSample / 8) {
    SetError(error, "block align " + std::to_string(format.blockAlign) +
                        " does not match the channels and sample size");
    return std::nullopt;
  }
  return format;
}

// Clamps before scaling so the result fits: 1.0 becomes 32767, -1.0 becomes -32767, and 0.5 gives
// 16383.5, rounded to 16384.
int16_t FloatToS16(float value) {
  // std::clamp would let a NaN through, and lround has no defined result for one.
  if (!(value == value)) return 0;  // NaN
  const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lround(scaled));
}

// One sample of `bytesPerSample` little-endian bytes at `p`, as 16-bit.
int16_t DecodeSample(const std::byte* p, const WavFormat& format) {
  // Widened to unsigned 32-bit so that shifting the top byte left by 24 cannot overflow a signed
  // int.
  auto byte = [p](int i) { return std::to_integer<uint32_t>(p[i]); };
  if (format.encoding == kFormatFloat) {
    const uint32_t bits = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    float value;
    // Copying the bits is the well-defined way to view an integer as a float.
    std::memcpy(&value, &bits, sizeof value);
    return FloatToS16(value);
  }
  switch (format.bitsPerSample) {
    case 8:  // unsigned, 128 is silence
      // 0 becomes -32768, 128 becomes 0 and 255 becomes 127 * 256 = 32512.
      return static_cast<int16_t>((static_cast<int>(byte(0)) - 128) * 256);
    case 16:
      return static_cast<int16_t>(byte(0) | byte(1) << 8);
    case 24:  // keep the top 16 bits
      // Byte 0 is the least significant and is cut off, not rounded: FF 34 12 (hex) gives 0x1234.
      return static_cast<int16_t>(byte(1) | byte(2) << 8);
    default:  // 32
      return static_cast<int16_t>(byte(2) | byte(3) << 8);
  }
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int sampleRate,
                                                   std::vector<int16_t> samples,
                                                   std::string* error) {
  if (channels != 1 && channels != 2) {
    SetError(error, "clip '" + name + "': channel count must be 1 or 2, not " +
                        std::to_string(channels));
    return nullptr;
  }
  if (sampleRate <= 0) {
    SetError(error, "clip '" + name + "': sample rate must be positive");
    return nullptr;
  }
  if (samples.size() % static_cast<size_t>(channels) != 0) {
    SetError(error, "clip '" + name + "': sample count is not a whole number of frames");
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  clip->samples_ = std::move(samples);
  clip->frames_ = clip->samples_.size() / static_cast<size_t>(channels);
  if (channels == 2) {
    const size_t frames = clip->FrameCount();
    clip->monoDownmix_.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      const int sum = clip->samples_[2 * i] + clip->samples_[2 * i + 1];
      clip->monoDownmix_[i] = static_cast<int16_t>(sum / 2);
    }
  }
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::CreateStreamed(std::string name, int channels, int sampleRate,
                                                           size_t frames, StreamOpener open, std::string* error) {
  if (channels != 1 && channels != 2) {
    SetError(error, "clip '" + name + "': channel count must be 1 or 2, not " + std::to_string(channels));
    return nullptr;
  }
  if (sampleRate <= 0 || frames == 0 || !open) {
    SetError(error, "clip '" + name + "': a streamed clip needs a sample rate, frames and a stream");
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  clip->frames_ = frames;
  clip->open_ = std::move(open);
  return clip;
}

// The span points into the clip's own storage, so it is valid only while the clip lives.
std::span<const int16_t> AudioClip::MonoSamples() const {
  if (channels_ == 1) return samples_;
  return monoDownmix_;
}

std::shared_ptr<const AudioClip> ParseWav(std::span<const std::byte> bytes, std::string name,
                                          std::string* error) {
  ByteReader in(bytes);
  auto riff = in.Tag();
  auto riffSize = in.U32();
  auto wave = in.Tag();
  if (!riff || !riffSize || !wave) {
    SetError(error, "file is too short to be a WAV file (" + std::to_string(bytes.size()) +
                        " bytes)");
    return nullptr;
  }
  if (*riff != "RIFF" || *wave != "WAVE") {
    SetError(error, "not a RIFF/WAVE file");
    return nullptr;
  }

  // Walk the chunks. The RIFF size is often wrong in the wild, so the bytes present are what count.
  std::optional<WavFormat> format;
  // A view into the caller's bytes; the samples are copied out of it before this function returns.
  std::optional<std::span<const std::byte>> data;
  // Eight bytes are a chunk's tag and size, which is why both reads below can be dereferenced
  // unchecked. The walk stops at the first data chunk, so whatever follows it is not looked at.
  while (in.Remaining() >= 8 && !data) {
    const std::string tag = *in.Tag();
    const uint32_t size = *in.U32();
    // Has to come before Take, which does not check the count itself.
    if (size > in.Remaining()) {
      SetError(error, "truncated: '" + tag + "' chunk declares " + std::to_string(size) +
                          " bytes but only " + std::to_string(in.Remaining()) + " remain");
      return nullptr;
    }
    std::span<const std::byte> body = in.Take(size);
    if (size % 2 == 1) in.Skip(1);  // chunks are word aligned; a missing pad byte is harmless

    if (tag == "fmt ") {
      format = ReadFormat(body, error);
      if (!format) return nullptr;
    } else if (tag == "data") {
      if (!format) {
        SetError(error, "data chunk comes before the fmt chunk");
        return nullptr;
      }
      data = body;
    }
  }
  if (!format) {
    SetError(error, "truncated: no fmt chunk");
    return nullptr;
  }
  if (!data) {
    SetError(error, "truncated: no data chunk");
    return nullptr;
  }

  // A partial frame at the end is dropped rather than read past.
  const size_t bytesPerSample = static_cast<size_t>(format->bitsPerSample / 8);
  const size_t frameBytes = static_cast<size_t>(format->blockAlign);
  // Ten bytes of stereo 16-bit data make 10 / 4 = 2 frames, and the last 2 bytes are left out.
  const size_t frames = data->size() / frameBytes;
  if (frames == 0) {
    SetError(error, "data chunk holds no complete sample frame");
    return nullptr;
  }
  std::vector<int16_t> samples(frames * static_cast<size_t>(format->channels));
  const std::byte* p = data->data();
  // Source samples are packed and interleaved just as the clip stores them, so one pointer moving
  // by the sample size covers every channel.
  for (size_t i = 0; i < samples.size(); ++i, p += bytesPerSample) {
    samples[i] = DecodeSample(p, *format);
  }
  return AudioClip::Create(std::move(name), format->channels, format->sampleRate,
                           std::move(samples), error);
}

std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& path, std::string* error) {
  std::string raw;
  std::string problem;
  // The size limit is handed to the read itself. Its message is passed on as it stands, while
  // ParseWav knows no path and gets it prefixed below.
  if (ReadRegularFile(path, kMaxWavFileBytes, raw, problem) != FileStatus::Ok) {
    SetError(error, problem);
    return nullptr;
  }
  std::string reason;
  auto clip = ParseWav(std::as_bytes(std::span<const char>(raw)), path.stem().string(), &reason);
  if (!clip) SetError(error, path.string() + ": " + reason);
  return clip;
}

bool SaveWav(const std::filesystem::path& path, const AudioClip& clip, std::string* error) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.Samples().size() * sizeof(int16_t));
  const uint16_t channels = static_cast<uint16_t>(clip.Channels());
  const uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
  const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);

  std::vector<char> out;
  out.reserve(44 + dataBytes);
  auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  auto u16 = [&out](uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&u16](uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  };
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(kFormatPcm);
  u16(channels);
  u32(rate);
  u32(rate * blockAlign);
  u16(blockAlign);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (int16_t s : clip.Samples()) u16(static_cast<uint16_t>(s));

  // Whole or not at all, and never into a pipe or through a link left at the temporary's name.
  std::string problem;
  if (!ReplaceRegularFile(path, std::string_view(out.data(), out.size()), ".tmp", problem)) {
    SetError(error, problem);
    return false;
  }
  return true;
}

}  // namespace engine
