/*
 * Turns a parsed scene's object tree into world-space triangles for the navigation bake, together
 * with the agent settings. ReadSceneNavInput clears the output, reads the settings, then walks
 * each root depth first through CollectObject, which hands a Placement and the index of the
 * collecting part down to the children. Problems travel back up as strings, where empty means
 * success; the first one ends the walk and leaves the output partly filled. CombinedGeometry works
 * on a finished result and joins chosen parts to the always-present geometry.
 */
#include "platform/engine/navigation/scene_nav_input.h"

#include <cmath>
#include <cstddef>
#include <vector>
#include <variant>

#include "platform/engine/core/reflection.h"
#include "platform/engine/physics/colliders.h"

namespace engine {
namespace {

// World placement of an object while walking the file's tree, composed as Transform does.
struct Placement {
  Vec3 position{0, 0, 0};
  Quat rotation = kIdentity;
  Vec3 scale{1, 1, 1};

  // The offset is scaled, then rotated, then moved by the parent. An unrotated parent at (10, 0,
  // 0) with scale 2 puts a child at (1, 0, 0) at (12, 0, 0). Scales multiply per axis, so a
  // rotated child of an unevenly scaled parent is not sheared.
  Placement Child(const ObjectBlueprint& child) const {
    Placement placed;
    placed.position = position + rotation * (scale * child.position);
    // Normalising at each level keeps rounding from building up down a deep tree.
    placed.rotation = glm::normalize(rotation * child.rotation);
    placed.scale = scale * child.scale;
    return placed;
  }
  Vec3 Point(const Vec3& local) const { return position + rotation * (scale * local); }
};

// Settings are stored as they are read: a missing key keeps the value already in `settings`, and a
// failure leaves the earlier keys changed. Unknown names are refused, so a misspelt key is
// reported instead of quietly having no effect.
std::string ReadSettings(const nlohmann::json& navigation, NavBuildSettings& settings) {
  if (!navigation.is_object()) return "settings.navigation: expected an object of agent settings";
  struct Key {
    const char* name;
    float* value;
  };
  const Key keys[] = {
      {"agentRadius", &settings.agentRadius},     {"agentHeight", &settings.agentHeight},
      {"agentMaxClimb", &settings.agentMaxClimb}, {"agentMaxSlope", &settings.agentMaxSlope},
      {"cellSize", &settings.cellSize},           {"cellHeight", &settings.cellHeight},
      {"detailSampleDistance", &settings.detailSampleDistance},
      {"detailSampleMaxError", &settings.detailSampleMaxError},
  };
  for (const auto& [name, value] : navigation.items()) {
    const Key* key = nullptr;
    for (const Key& candidate : keys) {
      if (name == candidate.name) key = &candidate;
    }
    if (key == nullptr) return "settings.navigation: unknown setting '" + name + "'";
    // The type test must come first, since get<double>() throws on a value such as a string.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
      return "settings.navigation." + name + ": expected a number";
    }
    *key->value = value.get<float>();
  }
  return {};
}

// Mirrored by an odd number of negative scale factors, which turns every face inside out.
bool Mirrors(const Vec3& scale) { return scale.x * scale.y * scale.z < 0; }

// Whether most of the area of the triangles from `firstIndex` on faces down, i.e. their normal
// cross(b - a, c - a) points more down than sideways. Walls count towards the whole only, so a
// closed mesh never qualifies (its downward faces cannot outweigh the rest).
bool MostlyFacesDown(const NavBuildInput& geometry, size_t firstIndex) {
  double down = 0, total = 0;
  for (size_t i = firstIndex; i + 2 < geometry.indices.size(); i += 3) {
    const Vec3& a = geometry.vertices[static_cast<size_t>(geometry.indices[i])];
    const Vec3& b = geometry.vertices[static_cast<size_t>(geometry.indices[i + 1])];
    const Vec3& c = geometry.vertices[static_cast<size_t>(geometry.indices[i + 2])];
    const Vec3 normal = glm::cross(b - a, c - a);
    const double area = 0.5 * static_cast<double>(glm::length(normal));
    total += area;
    // Counts faces within 45 degrees of straight down: a normal of (0, -2, 1) counts, while (1,
    // -1, 0) lies exactly on the limit and does not.
    if (normal.y < 0 && -normal.y > std::hypot(normal.x, normal.z)) down += area;
  }
  // With no area at all, as for an empty mesh, the answer is false. Exactly half is not enough
  // either.
  return total > 0 && down > 0.5 * total;
}

// Every index is checked before anything is appended, so a refused mesh leaves `geometry` as it
// was. The returned text names only the problem; CollectObject puts the object and component in
// front.
std::string AppendMesh(const MeshShape& mesh, const Vec3& center, const Placement& at,
                       NavBuildInput& geometry) {
  if (mesh.indices.size() % 3 != 0) return "indices: not a whole number of triangles";
  for (const uint32_t index : mesh.indices) {
    if (index >= mesh.vertices.size()) return "indices: " + std::to_string(index) + " names no vertex";
  }
  // Mesh indices count from the mesh's own first vertex. With 8 vertices already gathered, its
  // index 2 becomes 10.
  const int first = static_cast<int>(geometry.vertices.size());
  for (const Vec3& vertex : mesh.vertices) geometry.vertices.push_back(at.Point(center + vertex));
  const bool flip = Mirrors(at.scale);
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const int a = first + static_cast<int>(mesh.indices[i]);
    const int b = first + static_cast<int>(mesh.indices[i + 1]);
    const int c = first + static_cast<int>(mesh.indices[i + 2]);
    // Swapping two corners undoes the reversal of a mirroring scale: (0, 1, 2) becomes (0, 2, 1).
    // Two negative factors cancel out and need no swap.
    geometry.indices.insert(geometry.indices.end(), {a, flip ? c : b, flip ? b : c});
  }
  return {};
}

// Where a walked object's colliders go: the always-present geometry (part < 0) or a part.
NavBuildInput& GeometryOf(SceneNavInput& out, int part) {
  // The reference may point into out.parts, so it must not be kept across anything that adds or
  // erases parts.
  return part < 0 ? out.geometry : out.parts[static_cast<std::size_t>(part)].geometry;
}

int& CountOf(SceneNavInput& out, int part) {
  return part < 0 ? out.colliderCount : out.parts[static_cast<std::size_t>(part)].colliderCount;
}

// `part` is passed by value, so an inactive object redirects its own subtree but not its siblings.
// On entry `route` must already end at this object; it is the same again on return.
std::string CollectObject(const ObjectBlueprint& object, const Placement& parent, const std::string& parentPath,
                          std::vector<std::size_t>& route, int part, SceneNavInput& out) {
  const Placement at = parent.Child(object);
  const std::string path = parentPath.empty() ? object.name : parentPath + "/" + object.name;
  int opened = -1;  // the part this object roots, if it is inactive in the file
  if (!object.active) {
    SceneNavPart dormant;
    dormant.path = path;
    // Copied now, while the route ends at this object; the loop over the children changes it
    // later.
    dormant.route = route;
    out.parts.push_back(std::move(dormant));
    opened = static_cast<int>(out.parts.size()) - 1;
    part = opened;
  }
  for (const ComponentBlueprint& component : object.components) {
    ColliderBlueprintResult read = ReadColliderBlueprint(component);
    const std::string where = "object '" + path + "', component '" +
                              (component.type ? component.type->name : std::string("?")) + "': ";
    // Tested before the filter below, so a collider that cannot be read fails the scene even if it
    // is a trigger or not static.
    if (!read.error.empty()) return where + read.error;
    if (!read.collider || !read.collider->isStatic || read.collider->isTrigger) continue;
    const ColliderBlueprint& collider = *read.collider;
    // Shapes other than box and mesh add no triangles and are not counted.
    if (const auto* box = std::get_if<BoxShape>(&collider.shape)) {
      AppendBox(GeometryOf(out, part), at.Point(collider.center), at.scale * box->halfExtents, at.rotation);
      ++CountOf(out, part);
    } else if (const auto* mesh = std::get_if<MeshShape>(&collider.shape)) {
      NavBuildInput& geometry = GeometryOf(out, part);
      // Remembered so that the winding check looks at this mesh's triangles and not at those
      // gathered earlier.
      const size_t firstIndex = geometry.indices.size();
      std::string problem = AppendMesh(*mesh, collider.center, at, geometry);
      if (!problem.empty()) return where + problem;
      if (MostlyFacesDown(geometry, firstIndex)) {
        out.warnings.push_back(where + "most of the mesh faces down; its floors are likely wound the wrong way "
                               "(cross(b - a, c - a) must point up) and the navigation mesh will lie on "
                               "its undersides");
      }
      ++CountOf(out, part);
    }
  }
  for (std::size_t i = 0; i < object.children.size(); ++i) {
    route.push_back(i);
    std::string problem = CollectObject(object.children[i], at, path, route, part, out);
    route.pop_back();
    if (!problem.empty()) return problem;
  }
  // A dormant subtree without static colliders changes nothing when it wakes.
  if (opened >= 0 && out.parts[static_cast<std::size_t>(opened)].colliderCount == 0) {
    // Parts opened deeper in this subtree sit after this one and move down by one; enclosing parts
    // sit before it and keep their index. If an empty part 0 encloses a filled part 1, the filled
    // one becomes part 0. This has to wait until the children are done, as they use the indices.
    out.parts.erase(out.parts.begin() + opened);
  }
  return {};
}

}  // namespace

// A scene without navigation settings succeeds with `requested` false and no geometry. When the
// settings are present but wrong, `requested` is already true.
std::string ReadSceneNavInput(const SceneBlueprint& scene, SceneNavInput& out) {
  out = SceneNavInput{};
  const auto navigation = scene.settings.find("navigation");
  if (navigation == scene.settings.end()) return {};
  out.requested = true;
  if (std::string problem = ReadSettings(*navigation, out.settings); !problem.empty()) return problem;
  const Placement root;
  std::vector<std::size_t> route;
  for (std::size_t i = 0; i < scene.roots.size(); ++i) {
    // Starts the route afresh for each root: the first child of root 2 gets {2, 0}.
    route.assign(1, i);
    if (std::string problem = CollectObject(scene.roots[i], root, {}, route, -1, out); !problem.empty()) return problem;
  }
  return {};
}

// An index outside input.parts, negative ones included, throws std::out_of_range from at(). An
// index listed twice adds its triangles twice.
NavBuildInput CombinedGeometry(const SceneNavInput& input, const std::vector<int>& activeParts) {
  NavBuildInput combined = input.geometry;
  for (const int index : activeParts) {
    const NavBuildInput& part = input.parts.at(static_cast<std::size_t>(index)).geometry;
    const int first = static_cast<int>(combined.vertices.size());
    combined.vertices.insert(combined.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (const int vertex : part.indices) combined.indices.push_back(first + vertex);
  }
  return combined;
}

}  // namespace engine
