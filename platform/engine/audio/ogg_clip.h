#pragma once
// Ogg Vorbis clips: short ones decoded whole into 16-bit PCM (effects, steps, ambience beds), long
// ones (music) kept compressed and decoded while they play.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/engine/audio/audio_clip.h"

namespace engine {

// Largest Ogg file read, and most decoded frames kept: a few minutes of stereo at 48 kHz.
inline constexpr size_t kMaxOggFileBytes = size_t{32} << 20;
inline constexpr size_t kMaxOggFrames = size_t{48000} * 60 * 8;
// Clips declaring more than this many seconds are streamed.
inline constexpr unsigned kStreamFromSeconds = 45;

// Decodes an Ogg Vorbis image already in memory, mono or stereo (a long one becomes a streamed
// clip over a copy of the bytes: AudioClip::Streamed). A stream cut short (its last
// page missing or incomplete), a header that is not Vorbis, more than two channels or more than
// kMaxOggFrames give nullptr and a one-line reason in *error. Never reads outside `bytes`.
std::shared_ptr<const AudioClip> ParseOgg(std::span<const std::byte> bytes, std::string name, std::string* error);

// Reads an .ogg file (a regular file of at most kMaxOggFileBytes) with ParseOgg; the clip is
// named after the file's stem. Errors start with the path.
std::shared_ptr<const AudioClip> LoadOgg(const std::filesystem::path& path, std::string* error);

// LoadOgg for ".ogg", LoadWav for anything else.
std::shared_ptr<const AudioClip> LoadClipFile(const std::filesystem::path& path, std::string* error);

}  // namespace engine
