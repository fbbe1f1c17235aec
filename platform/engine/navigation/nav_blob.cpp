#include "platform/engine/navigation/nav_blob.h"

#include <bit>
#include <cstring>

#include <DetourNavMesh.h>

namespace engine::nav_blob {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the navigation cache layout is little-endian");

constexpr std::uint32_t kMagic = 0x4d4e4653u;  // "SFNM" as bytes in the file
constexpr std::uint32_t kDetourVersion = DT_NAVMESH_VERSION;
constexpr std::uint32_t kPolyRefSize = sizeof(dtPolyRef);

// T alone decides how many bytes are written, so each value's type is part of the layout. Nothing
// is bounds-checked here; memcpy allows any alignment.
template <typename T>
void Put(std::vector<std::uint8_t>& out, std::size_t offset, T value) {
  std::memcpy(out.data() + offset, &value, sizeof(T));
}

template <typename T>
T Get(std::span<const std::uint8_t> in, std::size_t offset) {
  T value;
  std::memcpy(&value, in.data() + offset, sizeof(T));
  return value;
}

}  // namespace

// Zero bytes return the incoming hash unchanged, so an empty payload has the checksum kFnvOffset.
std::uint64_t Fnv1a64(const void* data, std::size_t size, std::uint64_t hash) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::vector<std::uint8_t> Write(std::uint64_t inputHash, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> blob(kHeaderSize + payload.size());
  Put(blob, 0, kMagic);
  Put(blob, 4, kFormatVersion);
  Put(blob, 8, kDetourVersion);
  Put(blob, 12, kPolyRefSize);
  Put(blob, 16, inputHash);
  Put(blob, 24, static_cast<std::uint64_t>(payload.size()));
  Put(blob, 32, Fnv1a64(payload.data(), payload.size()));
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!payload.empty()) std::memcpy(blob.data() + kHeaderSize, payload.data(), payload.size());
  return blob;
}

std::string CheckHeader(std::span<const std::uint8_t> blob, std::uint64_t blobSize) {
  if (blob.size() < kHeaderSize || blobSize < kHeaderSize) {
    return "navigation data is too short for its header (" + std::to_string(blobSize) + " bytes)";
  }
  if (Get<std::uint32_t>(blob, 0) != kMagic) return "not navigation data (bad magic)";
  if (Get<std::uint32_t>(blob, 4) != kFormatVersion) {
    return "navigation data has format version " + std::to_string(Get<std::uint32_t>(blob, 4)) +
           ", expected " + std::to_string(kFormatVersion);
  }
  if (Get<std::uint32_t>(blob, 8) != kDetourVersion || Get<std::uint32_t>(blob, 12) != kPolyRefSize) {
    return "navigation data was built by another Detour version or polygon id size";
  }
  const auto payloadSize = Get<std::uint64_t>(blob, 24);
  if (payloadSize != blobSize - kHeaderSize) {
    return "navigation data is " + std::to_string(blobSize - kHeaderSize) + " payload bytes, its header says " +
           std::to_string(payloadSize);
  }
  return {};
}

ReadResult Read(std::span<const std::uint8_t> blob) {
  ReadResult result;
  result.error = CheckHeader(blob, blob.size());
  if (!result.error.empty()) return result;
  const auto payload = blob.subspan(kHeaderSize);
  if (Fnv1a64(payload.data(), payload.size()) != Get<std::uint64_t>(blob, 32)) {
    result.error = "navigation data is damaged (checksum mismatch)";
    return result;
  }
  result.payload = payload;
  result.inputHash = Get<std::uint64_t>(blob, 16);
  return result;
}

}  // namespace engine::nav_blob
