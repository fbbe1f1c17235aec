// The Ogg Vorbis reader on arbitrary bytes: a damaged or hostile sound file gives nullptr and a
// reason, never a crash or a read outside the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/audio/ogg_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto clip = engine::ParseOgg(std::as_bytes(std::span<const uint8_t>(data, size)), "fuzz", &error);
  if (clip && clip->FrameCount() == 0) __builtin_trap();  // a clip is never empty
  return 0;
}
