#pragma once
// Models drawn in place of a primitive: a glTF file (text .gltf or binary .glb) under the content
// folder, read into one triangle mesh fitted to the unit box the primitives fill ([-0.5, 0.5]^3),
// so a mesh renderer's size and offset place a model exactly as they place its stand-in box.
// Only what is inside the file counts: a buffer or image in another file is refused, so a model
// cannot make the game read anything but itself.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/core/runtime.h"
#include "platform/engine/render/primitive_mesh.h"

namespace engine {

// A model file larger than this is refused unread.
constexpr size_t kMaxModelBytes = 16u << 20;
// And a model with more vertices or triangle corners than this.
constexpr size_t kMaxModelVertices = 1u << 20;

// The triangles of every mesh the file's scene places (each node's transform applied), fitted to
// the unit box. False with the reason in `error` (naming `name`) when the bytes are not a glTF
// with at least one triangle, or an accessor reaches outside its buffer.
bool ParseModel(std::string_view bytes, std::string_view name, PrimitiveMesh& out, std::string& error);

// Reads and parses the file through the regular-file helper, at most kMaxModelBytes.
bool LoadModelFile(const std::filesystem::path& path, std::string_view name, PrimitiveMesh& out, std::string& error);

// The model a scene names by its path under the content folder, loaded once per run and kept.
// Null when it cannot be used (outside the content folder, missing, damaged): one warning in the
// runtime's log names it the first time, and the caller draws its stand-in box.
const PrimitiveMesh* ContentModel(Runtime& runtime, const std::string& relative);

}  // namespace engine
