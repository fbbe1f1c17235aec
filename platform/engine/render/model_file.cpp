#include "platform/engine/render/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>  // the loader's writer needs it declared, though it is not used
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/base/content_path.h"
#include "platform/engine/base/regular_file.h"

// The loader's own file access and image decoding are left out: models bring no textures, and
// every byte comes through the regular-file helper.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace engine {
namespace {

constexpr float kMaxModelMetres = 10000;

// Every outside file "exists", so the loader asks to read it and the refusal says why.
bool PassExists(const std::string&, void*) { return true; }
std::string KeepPath(const std::string& path, void*) { return path; }
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "refers to another file (" + path + "); a model must hold all its data\n";
  return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Images are not drawn; they are skipped, not decoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

// An accessor's elements as floats (positions, normals) or indices, after checking that every
// element lies inside its buffer view and the view inside its buffer.
class AccessorReader {
 public:
  AccessorReader(const tinygltf::Model& model, int index, std::string& error) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
      error = "an accessor index is out of range";
      return;
    }
    const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
    if (accessor.sparse.isSparse) {
      error = "sparse accessors are not read";
      return;
    }
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size()) {
      error = "an accessor has no buffer view";
      return;
    }
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
      error = "a buffer view has no buffer";
      return;
    }
    const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
    components_ = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    componentSize_ = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    if (components_ <= 0 || componentSize_ <= 0) {
      error = "an accessor has an unknown type";
      return;
    }
    count_ = accessor.count;
    if (count_ > kMaxModelVertices) {
      error = "an accessor has too many elements";
      return;
    }
    const uint64_t element = static_cast<uint64_t>(components_) * static_cast<uint64_t>(componentSize_);
    stride_ = view.byteStride ? view.byteStride : element;
    const uint64_t viewEnd = static_cast<uint64_t>(view.byteOffset) + view.byteLength;
    const uint64_t used = count_ == 0 ? 0 : static_cast<uint64_t>(accessor.byteOffset) + stride_ * (count_ - 1) + element;
    if (viewEnd > buffer.size() || used > view.byteLength || stride_ < element) {
      error = "an accessor reaches outside its buffer";
      return;
    }
    componentType_ = accessor.componentType;
    data_ = buffer.data() + view.byteOffset + accessor.byteOffset;
    ok_ = true;
  }

  bool ok() const { return ok_; }
  size_t count() const { return count_; }
  int components() const { return components_; }
  bool isFloat() const { return componentType_ == TINYGLTF_COMPONENT_TYPE_FLOAT; }

  float Float(size_t element, int component) const {
    float value;
    std::memcpy(&value, At(element, component), sizeof value);
    return value;
  }
  // An unsigned integer element (indices); 0 for other types.
  uint64_t Unsigned(size_t element) const {
    const unsigned char* p = At(element, 0);
    switch (componentType_) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
      }
      default: return std::numeric_limits<uint64_t>::max();
    }
  }

 private:
  const unsigned char* At(size_t element, int component) const {
    return data_ + stride_ * element + static_cast<size_t>(component) * static_cast<size_t>(componentSize_);
  }
  bool ok_ = false;
  const unsigned char* data_ = nullptr;
  size_t count_ = 0;
  uint64_t stride_ = 0;
  int components_ = 0, componentSize_ = 0, componentType_ = 0;
};

glm::mat4 NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    glm::mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
    return m;
  }
  glm::mat4 m(1.0f);
  if (node.translation.size() == 3) {
    m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
  }
  if (node.rotation.size() == 4) {
    m *= glm::mat4_cast(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                  static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
  }
  if (node.scale.size() == 3) m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
  return m;
}

struct MeshBuilder {
  const tinygltf::Model& model;
  PrimitiveMesh& out;
  std::string error;

  bool AddPrimitive(const tinygltf::Primitive& primitive, const glm::mat4& transform) {
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) return true;  // points, lines: not drawn
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) return true;
    AccessorReader positions(model, position->second, error);
    if (!positions.ok()) return false;
    if (!positions.isFloat() || positions.components() != 3) {
      error = "positions are not three floats";
      return false;
    }
    std::vector<uint64_t> corners;
    if (primitive.indices >= 0) {
      AccessorReader indices(model, primitive.indices, error);
      if (!indices.ok()) return false;
      if (indices.components() != 1) {
        error = "indices are not scalars";
        return false;
      }
      corners.reserve(indices.count());
      for (size_t i = 0; i < indices.count(); ++i) {
        const uint64_t index = indices.Unsigned(i);
        if (index >= positions.count()) {
          error = "an index is past the last vertex";
          return false;
        }
        corners.push_back(index);
      }
    } else {
      for (size_t i = 0; i < positions.count(); ++i) corners.push_back(i);
    }
    if (out.vertices.size() + corners.size() > kMaxModelVertices) {
      error = "the model has too many vertices";
      return false;
    }
    // Flat normals from the triangles: models are low-poly, and a file's own normals would need
    // the same checks for little gain.
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
      Vec3 p[3];
      for (int k = 0; k < 3; ++k) {
        const size_t v = static_cast<size_t>(corners[t + static_cast<size_t>(k)]);
        p[k] = Vec3(transform * glm::vec4(positions.Float(v, 0), positions.Float(v, 1), positions.Float(v, 2), 1));
        // Beyond a few kilometres is no prop; near the float's limit, fitting would overflow.
        if (!(glm::all(glm::lessThanEqual(glm::abs(p[k]), Vec3(kMaxModelMetres))))) {
          error = "a position is not a number within " + std::to_string(static_cast<int>(kMaxModelMetres)) + " m";
          return false;
        }
      }
      Vec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
      const float length = glm::length(normal);
      normal = length > 0 && std::isfinite(length) ? normal / length : Vec3(0, 1, 0);
      for (const Vec3& at : p) {
        out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
        out.vertices.push_back({at, normal});
      }
    }
    return true;
  }

  bool AddNode(int index, const glm::mat4& parent, int depth) {
    if (index < 0 || static_cast<size_t>(index) >= model.nodes.size()) {
      error = "a node index is out of range";
      return false;
    }
    if (depth > 64) {
      error = "the node tree is too deep (or loops)";
      return false;
    }
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
    const glm::mat4 transform = parent * NodeMatrix(node);
    if (node.mesh >= 0) {
      if (static_cast<size_t>(node.mesh) >= model.meshes.size()) {
        error = "a mesh index is out of range";
        return false;
      }
      for (const tinygltf::Primitive& primitive : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
        if (!AddPrimitive(primitive, transform)) return false;
      }
    }
    for (int child : node.children) {
      if (!AddNode(child, transform, depth + 1)) return false;
    }
    return true;
  }
};

// Scales and moves the mesh so its bounds fill the unit box; a flat side stays flat. In double,
// clamped: a small model far from its origin must not come out a hair past the box.
void FitToUnitBox(PrimitiveMesh& mesh) {
  glm::dvec3 low(std::numeric_limits<double>::max()), high(std::numeric_limits<double>::lowest());
  for (const MeshVertex& v : mesh.vertices) {
    low = glm::min(low, glm::dvec3(v.position));
    high = glm::max(high, glm::dvec3(v.position));
  }
  const glm::dvec3 centre = (low + high) * 0.5;
  const glm::dvec3 extent = high - low;
  glm::dvec3 scale;
  for (int i = 0; i < 3; ++i) scale[i] = extent[i] > 1e-6 ? 1.0 / extent[i] : 0.0;
  for (MeshVertex& v : mesh.vertices) {
    v.position = Vec3(glm::clamp((glm::dvec3(v.position) - centre) * scale, -0.5, 0.5));
    // A stretched mesh's normals bend the other way.
    Vec3 n = v.normal;
    for (int i = 0; i < 3; ++i) n[i] = extent[i] > 1e-6 ? n[i] * static_cast<float>(extent[i]) : n[i];
    const float length = glm::length(n);
    v.normal = length > 0 && std::isfinite(length) ? n / length : Vec3(0, 1, 0);
  }
}

}  // namespace

bool ParseModel(std::string_view bytes, std::string_view name, PrimitiveMesh& out, std::string& error) {
  out = {};
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&PassExists, &KeepPath, &RefuseRead, &RefuseWrite, nullptr});
  loader.SetImageLoader(&SkipImage, nullptr);
  tinygltf::Model model;
  std::string problem, warning;
  const bool binary = bytes.size() >= 4 && bytes.substr(0, 4) == "glTF";
  bool loaded = false;
  if (bytes.size() > kMaxModelBytes) {
    problem = "it is larger than " + std::to_string(kMaxModelBytes >> 20) + " MiB";
  } else if (binary) {
    loaded = loader.LoadBinaryFromMemory(&model, &problem, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned int>(bytes.size()));
  } else {
    loaded = loader.LoadASCIIFromString(&model, &problem, &warning, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
  }
  auto fail = [&](std::string reason) {
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    error = "model " + std::string(name) + ": " + (reason.empty() ? "not a glTF file" : reason);
    out = {};
    return false;
  };
  if (!loaded) return fail(problem);

  MeshBuilder builder{model, out, {}};
  std::vector<int> roots;
  if (model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size()) {
    roots = model.scenes[static_cast<size_t>(model.defaultScene)].nodes;
  } else if (!model.scenes.empty()) {
    roots = model.scenes.front().nodes;
  } else {
    for (size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(static_cast<int>(i));
  }
  for (int root : roots) {
    if (!builder.AddNode(root, glm::mat4(1.0f), 0)) return fail(builder.error);
  }
  if (out.indices.empty()) return fail("it has no triangles");
  FitToUnitBox(out);
  return true;
}

bool LoadModelFile(const std::filesystem::path& path, std::string_view name, PrimitiveMesh& out, std::string& error) {
  std::string bytes, readError;
  const FileStatus status = ReadRegularFile(path, kMaxModelBytes, bytes, readError);
  if (status != FileStatus::Ok) {
    error = "model " + std::string(name) + ": " + (status == FileStatus::Missing ? "no such file" : readError);
    return false;
  }
  return ParseModel(bytes, name, out, error);
}

const PrimitiveMesh* ContentModel(Runtime& runtime, const std::string& relative) {
  // Loaded once per run: scenes come and go, the files do not change under a running game.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<PrimitiveMesh>> models;
  const auto& library = runtime.config().libraryContentDir;
  const std::string key = runtime.contentDir().string() + '\n' + (library ? library->string() : "") + '\n' + relative;
  std::lock_guard lock(mutex);
  if (auto found = models.find(key); found != models.end()) return found->second.get();
  std::unique_ptr<PrimitiveMesh> mesh;
  std::filesystem::path resolved;
  std::string error = ResolveContentPath(runtime.contentDir(), relative, resolved);
  // What the build's content step made from packages sits in the library folder.
  std::error_code ec;
  if (library && error.empty() && !std::filesystem::exists(resolved, ec)) {
    std::filesystem::path built;
    if (ResolveContentPath(*library, relative, built).empty() && std::filesystem::exists(built, ec)) resolved = built;
  }
  if (!error.empty()) {
    error = "model " + relative + ": " + error;
  } else {
    mesh = std::make_unique<PrimitiveMesh>();
    if (!LoadModelFile(resolved, relative, *mesh, error)) mesh.reset();
  }
  if (!mesh) runtime.log().Warning(error + "; a box stands in for it");
  return models.emplace(key, std::move(mesh)).first->second.get();
}

}  // namespace engine
