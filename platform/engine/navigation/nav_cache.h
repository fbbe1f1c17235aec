#pragma once
// Reads a baked navigation mesh from a cache folder, or bakes it and refreshes the cache.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/navigation/nav_build.h"
#include "platform/engine/navigation/nav_mesh.h"

namespace engine {

struct NavLoadResult {
  std::unique_ptr<NavMesh> mesh;    // null only when the bake itself failed
  std::string error;                // the bake's error when mesh is null
  bool usedCache = false;           // the mesh came from a valid cache file, no bake ran
  std::string cacheNote;            // why the cache was skipped or not written; empty if neither
  // No cache file existed for these inputs and the bake was saved as the first: the normal start
  // of a new level or a new data folder, not a fault of the cache.
  bool firstBake = false;
  std::filesystem::path cacheFile;  // the file read or written
  explicit operator bool() const { return mesh != nullptr; }
};

// Removes the temporary files a write of the cache left behind when the game was killed during
// it (navmesh-<hash>.bin.tmp-<six characters>), once they are `olderThan` old: a younger one may
// be another game's write in progress. Nothing else in the folder is touched. The count removed.
int RemoveStaleCacheTemporaries(const std::filesystem::path& cacheDir,
                                std::chrono::seconds olderThan = std::chrono::minutes(5));

// "<cacheDir>/navmesh-<16 hex digits of the input hash>.bin".
std::filesystem::path NavCacheFile(const std::filesystem::path& cacheDir, std::uint64_t inputHash);

// Uses the cache file for these inputs when it is intact and its header hash matches; otherwise
// (missing, stale, truncated, damaged) bakes and replaces the file atomically (temporary file,
// flushed, then renamed), so a crash or a second loader never leaves a torn file behind. A cache
// that cannot be written still returns the baked mesh, with the reason in cacheNote.
// Safe to call from a worker thread; progress runs on that thread.
NavLoadResult LoadOrBake(const NavBuildInput& input, const NavBuildSettings& settings,
                         const std::filesystem::path& cacheDir, const NavProgress& progress = {});

}  // namespace engine
