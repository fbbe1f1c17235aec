// The Ogg Vorbis reader on arbitrary bytes: a damaged or hostile sound file gives nullptr and a
// reason, never a crash or a read outside the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/audio/ogg_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto clip = engine::ParseOgg(std::as_bytes(std::span<const uint8_t>(data, size)), "fuzz", &error);
  if (clip && clip->FrameCount() == 0) __builtin_trap();  // a clip is never empty
  if (clip && clip->Streamed()) {
    // A long clip is decoded as it plays: play it through, and round again once.
    auto stream = clip->OpenStream();
    std::vector<int16_t> piece(4096);
    for (int round = 0; round < 2 && stream; ++round) {
      size_t frames = 0;
      for (size_t got; frames <= engine::kMaxOggFrames && (got = stream->Read(piece)) > 0;) frames += got;
      if (!stream->Restart()) break;
    }
  }
  return 0;
}
