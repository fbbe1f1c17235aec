/*
 * Checks collider descriptions and builds the Bullet shapes for them. The validators throw through
 * Refuse at the first problem, and ValidateDesc runs them all over one description. BuildShape and
 * ShapeTransform check nothing themselves, so they rely on a description that would pass. They
 * split the work: scale goes into the shape, while position, rotation and the scaled centre go
 * into the transform.
 */
#include "platform/engine/physics/bullet_collider.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine::physics_detail {
namespace {

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The finite test is needed for infinity, which would pass the comparison.
bool IsPositive(float value) { return std::isfinite(value) && value > 0.0f; }

[[noreturn]] void Refuse(const std::string& what) {
  throw std::invalid_argument("physics collider: " + what);
}

// Compares signed values, so (-3, 1, 2) gives 2; BuildShape passes absolute scales.
float LargestComponent(const Vec3& v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

void ValidateLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) Refuse("layer " + std::to_string(layer) + " outside [0, 31]");
}

// Negative factors are allowed and mirror the collider; zero would flatten it.
void ValidateScale(const Vec3& scale) {
  if (!IsFinite(scale) || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
    Refuse("scale components must be finite and non-zero");
  }
}

// The rotation need not have unit length, only enough length to be normalised: length 2 passes,
// zero does not.
void ValidatePose(const Vec3& position, const Quat& rotation) {
  if (!IsFinite(position)) Refuse("position is not finite");
  const float length = glm::length(rotation);
  if (!std::isfinite(length) || length < 1e-6f) Refuse("rotation is not a usable quaternion");
}

void ValidateShape(const ColliderShape& shape) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    if (!IsPositive(box->halfExtents.x) || !IsPositive(box->halfExtents.y) ||
        !IsPositive(box->halfExtents.z)) {
      Refuse("box half extents must be positive");
    }
  } else if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    if (!IsPositive(sphere->radius)) Refuse("sphere radius must be positive");
  } else if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    if (!IsPositive(capsule->radius)) Refuse("capsule radius must be positive");
    // Zero is allowed because BuildShape clamps a capsule shorter than its two caps to a sphere.
    if (!std::isfinite(capsule->height) || capsule->height < 0.0f) {
      Refuse("capsule height must be finite and not negative");
    }
  } else if (const auto* mesh = std::get_if<MeshShape>(&shape)) {
    if (mesh->indices.empty() || mesh->indices.size() % 3 != 0) {
      Refuse("mesh indices must be a non-zero multiple of 3");
    }
    // Bullet takes counts and indices as int. This limit, with the index check below, makes the
    // casts in BuildShape fit.
    if (mesh->vertices.size() > size_t(INT_MAX)) Refuse("mesh has too many vertices");
    for (const Vec3& vertex : mesh->vertices) {
      if (!IsFinite(vertex)) Refuse("mesh vertex is not finite");
    }
    for (uint32_t index : mesh->indices) {
      if (index >= mesh->vertices.size()) Refuse("mesh index out of range");
    }
  }
}

void ValidateDesc(const ColliderDesc& desc) {
  ValidateShape(desc.shape);
  ValidateLayer(desc.layer);
  ValidateScale(desc.scale);
  ValidatePose(desc.position, desc.rotation);
  if (!IsFinite(desc.center)) Refuse("center is not finite");
}

bool Collider::Ignores(ColliderHandle other) const {
  return std::find(ignored.begin(), ignored.end(), other) != ignored.end();
}

bool Collider::IsSolid() const { return !std::holds_alternative<MeshShape>(desc.shape); }

void BuildShape(Collider& collider) {
  // Taken apart from the user down to the storage: the object points to the shape, the shape to
  // the mesh array, and the array to the two vectors.
  collider.object.setCollisionShape(nullptr);
  collider.shape.reset();
  collider.meshArray.reset();
  collider.meshVertices.clear();
  collider.meshIndices.clear();

  const Vec3 signedScale = collider.desc.scale;
  // Mirroring does not change a box, sphere or capsule, so their sizes use the absolute scale.
  // Mesh vertices need the sign.
  const Vec3 scale = glm::abs(signedScale);
  const ColliderShape& source = collider.desc.shape;

  if (const auto* box = std::get_if<BoxShape>(&source)) {
    collider.shape = std::make_unique<btBoxShape>(ToBullet(box->halfExtents * scale));
  } else if (const auto* sphere = std::get_if<SphereShape>(&source)) {
    // A sphere cannot stretch unevenly, so the largest factor wins: radius 0.5 at scale (1, 3, 2)
    // becomes 1.5.
    collider.shape = std::make_unique<btSphereShape>(sphere->radius * LargestComponent(scale));
  } else if (const auto* capsule = std::get_if<CapsuleShape>(&source)) {
    const float radius = capsule->radius * std::max(scale.x, scale.z);
    const float height = capsule->height * scale.y;
    // Bullet's capsule height runs between the cap centres, while ours includes the caps. Radius
    // 0.5 and height 2 give 1; a height below 1 with that radius gives 0.
    collider.shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
  } else if (const auto* mesh = std::get_if<MeshShape>(&source)) {
    // The scale is baked into a private copy of the vertices: meshes are static, so rebuilding
    // on the rare scale change is cheaper than scaling every query.
    collider.meshVertices.reserve(mesh->vertices.size() * 3);
    for (const Vec3& vertex : mesh->vertices) {
      const Vec3 scaled = vertex * signedScale;
      collider.meshVertices.insert(collider.meshVertices.end(), {scaled.x, scaled.y, scaled.z});
    }
    collider.meshIndices.assign(mesh->indices.begin(), mesh->indices.end());
    // Bullet keeps these pointers without copying the data, so both vectors must be full by now
    // and must not be resized while the array is in use.
    collider.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        int(collider.meshIndices.size() / 3), collider.meshIndices.data(), int(3 * sizeof(int)),
        int(mesh->vertices.size()), collider.meshVertices.data(), int(3 * sizeof(btScalar)));
    // Builds the triangle tree straight away from the vertices above; `true` selects quantized
    // bounds, which take less memory.
    collider.shape = std::make_unique<btBvhTriangleMeshShape>(collider.meshArray.get(), true);
  }
  collider.object.setCollisionShape(collider.shape.get());
}

// The centre uses the signed scale, so mirroring moves it to the other side: centre (1, 0, 0) at
// scale (-2, 1, 1), unrotated, lies 2 towards negative x. A scale change therefore affects both
// this transform and the shape.
btTransform ShapeTransform(const ColliderDesc& desc) {
  const Vec3 origin = desc.position + desc.rotation * (desc.scale * desc.center);
  return btTransform(ToBullet(desc.rotation), ToBullet(origin));
}

}  // namespace engine::physics_detail
