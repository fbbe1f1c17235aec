#pragma once
// The navigation meshes of one scene: one per set of active dormant parts (scene_nav_input.h),
// so that activating a subtree of static colliders swaps in a mesh that already fits instead of
// waiting for a bake.
//
// Prepare, on the loader's thread, makes the mesh of the always-present geometry and the mesh of
// that geometry with each part alone, baking (or reading from the cache) several at once. Sets
// of two or more parts are met rarely; Obtain makes their mesh when first asked, on the calling
// thread, and keeps it.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/scene_nav_input.h"

namespace engine {

struct NavMeshSetEntry {
  std::vector<int> parts;         // active parts, ascending indices into the input's parts
  std::shared_ptr<NavMesh> mesh;  // null when there is no geometry or the bake failed
  std::string error;              // why the bake failed
  bool fromCache = false;         // read from a valid cache file, no bake ran
  std::filesystem::path cacheFile;
  std::string cacheNote;          // why the cache was not used or not written; empty if neither
  bool firstBake = false;         // the cache had no file yet and now holds this bake
  int colliderCount = 0;          // colliders in the geometry
  double seconds = 0;             // spent baking or reading it
};

class NavMeshSet {
 public:
  NavMeshSet(SceneNavInput input, std::filesystem::path cacheDir);

  // Makes the mesh without parts and with each part alone, on up to `threads` threads (this one
  // included); progress runs on this thread only. Empty on success, otherwise the first failed
  // bake's error, naming the part.
  std::string Prepare(unsigned threads, const std::function<void(float)>& progress = {});

  // The entry for exactly these active parts (ascending): prepared, met before, or made now.
  const NavMeshSetEntry& Obtain(const std::vector<int>& parts);
  // Whether Obtain would answer without a bake or a cache read.
  bool Has(const std::vector<int>& parts) const { return entries_.count(parts) != 0; }

  const SceneNavInput& input() const { return input_; }
  int PreparedCount() const { return static_cast<int>(entries_.size()); }

 private:
  NavMeshSetEntry Make(const std::vector<int>& parts, const NavProgress& progress) const;

  SceneNavInput input_;
  std::filesystem::path cacheDir_;
  std::map<std::vector<int>, NavMeshSetEntry> entries_;
};

// Names the active parts for messages: "'Rooms/East' active", or "no dormant part active".
std::string DescribeParts(const SceneNavInput& input, const std::vector<int>& parts);

}  // namespace engine
