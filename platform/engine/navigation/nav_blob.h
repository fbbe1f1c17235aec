#pragma once
// The byte layout of a serialised navigation mesh: our own header in front of Detour's tile data.
// Internal to the navigation module.
//
//   offset size  field
//        0    4  magic "SFNM"
//        4    4  our format version
//        8    4  Detour's tile data version (DT_NAVMESH_VERSION)
//       12    4  sizeof(dtPolyRef) the tile was built with
//       16    8  hash of the bake inputs (HashBakeInputs)
//       24    8  payload size in bytes
//       32    8  FNV-1a 64 checksum of the payload
//       40    -  payload: Detour tile data
// Little-endian, which every platform we ship on is.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::nav_blob {

constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 40;

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
// FNV-1a 64 over bytes, continuing from `hash` so several pieces can be chained.
std::uint64_t Fnv1a64(const void* data, std::size_t size, std::uint64_t hash = kFnvOffset);

std::vector<std::uint8_t> Write(std::uint64_t inputHash, std::span<const std::uint8_t> payload);

struct ReadResult {
  std::span<const std::uint8_t> payload;  // inside the blob passed to Read
  std::uint64_t inputHash = 0;
  std::string error;  // empty when the header and checksum hold
};
// Checks the header's fields against a blob of `blobSize` bytes, before the rest is read: a file
// that is not ours, or whose size is not what its header says, is refused without reading it.
// Empty when they hold; `header` is at least kHeaderSize bytes.
std::string CheckHeader(std::span<const std::uint8_t> header, std::uint64_t blobSize);

// Checks every header field and the payload checksum; a damaged blob gives an error, never a
// payload.
ReadResult Read(std::span<const std::uint8_t> blob);

}  // namespace engine::nav_blob
