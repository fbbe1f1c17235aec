/*
 * Ties each collider component to one entry in the physics world, and separately reads the same
 * shape settings from raw scene fields. Creation looks up the service, the first enabling adds the
 * entry, later changes of the enabled state switch it on and off, and destruction removes it.
 * While a non-static collider is enabled, a transform change queues it with the service, which
 * later calls FollowTransform to push pose, scale and layer. The blueprint reader at the end makes
 * no component and touches no world, but shares the box conversion with the component.
 */
#include "platform/engine/physics/colliders.h"

#include <stdexcept>
#include <typeinfo>

#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/physics/physics_world.h"

namespace engine {

namespace {

// The loader's thread has no scene to resolve paths in; collider fields hold none anyway.
class PlainFieldContext final : public FieldContext {
 public:
  bool resolving() const override { return false; }
  bool ResolveObject(const std::string& path, SceneObject*&) override {
    return Fail("unexpected object path '" + path + "'");
  }
};

// Turns full edge lengths into half extents, so a size of (2, 4, 6) gives (1, 2, 3). Component and
// blueprint reader both go through it and so agree on the box.
BoxShape MakeBox(const Vec3& size) { return BoxShape{size * 0.5f}; }

}  // namespace

// ---- Collider --------------------------------------------------------------------------------

Collider::~Collider() {
  // Normally gone in OnDestroyed; this covers a component freed without its hooks.
  Release();
}

// A disabled collider keeps its entry and its handle, so a non-null handle is not enough and the
// entry's enabled flag decides.
bool Collider::inWorld() const {
  if (!service_ || handle_.IsNull()) return false;
  const ColliderDesc* desc = service_->world().Describe(handle_);
  return desc != nullptr && desc->enabled;
}

ColliderDesc Collider::CurrentDesc() const {
  const Transform& t = transform();
  ColliderDesc desc;
  desc.shape = MakeShape();
  desc.center = center;
  desc.position = t.position();
  desc.rotation = t.rotation();
  desc.scale = t.lossyScale();
  desc.layer = object().layer();
  desc.isTrigger = isTrigger;
  desc.owner = const_cast<Collider*>(this);  // handed back in hits, where it names the component
  // Marks the owner pointer as a Collider, which the service checks before it casts the pointer
  // back.
  desc.userId = PhysicsService::kComponentColliderId;
  return desc;
}

// The pushed values are recorded only after the world has accepted the collider. If AddCollider
// throws, they and the null handle stay as they were.
ColliderHandle Collider::CreateInWorld(PhysicsWorld& world) {
  const ColliderDesc desc = CurrentDesc();
  const ColliderHandle created = world.AddCollider(desc);
  pushedPosition_ = desc.position;
  pushedRotation_ = desc.rotation;
  pushedScale_ = desc.scale;
  pushedLayer_ = desc.layer;
  return created;
}

void Collider::FollowTransform(PhysicsWorld& world, bool force) {
  const Transform& t = transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  const Vec3 scale = t.lossyScale();
  const int layer = object().layer();
  try {
    // Position and rotation are compared together because SetPose takes both, so a change to
    // either sends the pair.
    if (force || position != pushedPosition_ || rotation != pushedRotation_) {
      world.SetPose(handle_, position, rotation);
    }
    if (force || scale != pushedScale_) world.SetScale(handle_, scale);
    if (force || layer != pushedLayer_) world.SetLayer(handle_, layer);
  } catch (const std::invalid_argument& refused) {
    // A zero scale or a bad layer: the collider stays where it was last valid.
    WarnOnce(refused.what());
  }
  // Remembered even when refused, so a bad value is not retried (and logged) every query.
  pushedPosition_ = position;
  pushedRotation_ = rotation;
  pushedScale_ = scale;
  pushedLayer_ = layer;
}

// Leaves handle_ set. Release and Rebuild clear it after this call, since the removal still needs
// it.
void Collider::RemoveFromWorld(PhysicsWorld& world) { world.RemoveCollider(handle_); }

void Collider::OnTransformChanged() {
  // A collider already in the moved list is not added again, so three writes before one raycast
  // cost a single push.
  if (movedSlot_ < 0 && service_) service_->MarkMoved(*this);
}

// One flag covers the whole component: after the first warning, a later problem of any kind is not
// logged.
void Collider::WarnOnce(const std::string& problem) {
  if (warned_) return;
  warned_ = true;
  runtime().log().Warning("collider " + typeName() + " on '" + object().path() + "': " + problem);
}

// Following stops first, so the service's moved list holds no pointer to a collider that is going
// away. A second call, as when the destructor runs after OnDestroyed, finds a null handle and
// removes nothing.
void Collider::Release() {
  if (!service_) return;
  service_->StopFollowing(*this);
  if (!handle_.IsNull()) RemoveFromWorld(service_->world());
  handle_ = {};
}

void Collider::Rebuild() {
  if (!service_) return;
  service_->StopFollowing(*this);
  if (!handle_.IsNull()) RemoveFromWorld(service_->world());
  handle_ = {};
  // With the handle null, OnEnabled takes its creation branch and reads the new settings. An
  // inactive collider stays out of the world until its next enabling does the same.
  if (isActiveAndEnabled()) OnEnabled();
}

// Null in a runtime without physics; the other hooks test for that and return.
void Collider::OnCreated() { service_ = runtime().service<PhysicsService>(); }

void Collider::OnEnabled() {
  if (!service_) return;  // a runtime without physics: the collider is inert
  PhysicsWorld& world = service_->world();
  if (handle_.IsNull()) {
    try {
      handle_ = CreateInWorld(world);
    } catch (const std::invalid_argument& refused) {
      // The handle stays null and following never starts, so the next enabling tries the creation
      // again.
      WarnOnce(refused.what());
      return;
    }
  } else {
    // Back from being disabled: wherever the transform went meanwhile.
    world.SetEnabled(handle_, true);
    FollowTransform(world, true);
  }
  // isStatic is tested at this point, so changing it on an enabled collider takes hold at the next
  // enabling or Rebuild.
  if (!isStatic) service_->StartFollowing(*this);
}

void Collider::OnDisabled() {
  if (!service_) return;
  // This also drops a pending move mark. Nothing is lost, because enabling again pushes the whole
  // transform.
  service_->StopFollowing(*this);
  // Disabled rather than removed: its ignore pairs hold when it comes back.
  if (!handle_.IsNull()) service_->world().SetEnabled(handle_, false);
}

void Collider::OnDestroyed() { Release(); }

// ---- Kinds -----------------------------------------------------------------------------------

ColliderShape BoxCollider::MakeShape() const { return MakeBox(size); }

// The field names in these Describe methods are the ones ReadColliderBlueprint asks for. A name
// changed on one side only raises no error there: ReadField finds nothing and keeps the caller's
// default.
void BoxCollider::Describe(Describer<BoxCollider>& d) {
  DescribeCommon(d);
  d.Field("size", &BoxCollider::size, kNonNegative);
}

ColliderShape SphereCollider::MakeShape() const { return SphereShape{radius}; }

void SphereCollider::Describe(Describer<SphereCollider>& d) {
  DescribeCommon(d);
  d.Field("radius", &SphereCollider::radius, kNonNegative);
}

ColliderShape CapsuleCollider::MakeShape() const { return CapsuleShape{radius, height}; }

void CapsuleCollider::Describe(Describer<CapsuleCollider>& d) {
  DescribeCommon(d);
  d.Field("radius", &CapsuleCollider::radius, kNonNegative);
  d.Field("height", &CapsuleCollider::height, kNonNegative);
}

ColliderShape MeshCollider::MakeShape() const { return MeshShape{vertices, indices}; }

void MeshCollider::Describe(Describer<MeshCollider>& d) {
  DescribeCommon(d);
  d.Field("vertices", &MeshCollider::vertices);
  d.Field("indices", &MeshCollider::indices);
}

// ---- Reading scene files ---------------------------------------------------------------------

namespace {

// The file's value, or the kind's default when the file leaves the field out.
template <class V>
bool ReadField(const ComponentBlueprint& component, const char* name, V& out, std::string& error) {
  const nlohmann::json* value = nullptr;
  if (auto found = component.fields.find(name); found != component.fields.end()) {
    value = &*found;
  } else if (const FieldInfo* field = component.type->FindField(name)) {
    value = &field->defaultValue;
  }
  // An explicit null in the file also ends here and does not fall back to the registered default.
  // A box whose size is null keeps the (1, 1, 1) set by the caller.
  if (value == nullptr || value->is_null()) return true;  // keeps the caller's default
  PlainFieldContext context;
  if (!FieldCodec<V>::Decode(*value, out, context)) {
    error = "field '" + std::string(name) + "': " + context.error;
    return false;
  }
  return true;
}

}  // namespace

// Has three outcomes: a collider, an error naming the field that failed, or neither when the
// component is no known kind. Kinds are compared exactly, so a CharacterController gives neither
// although it derives from Collider.
ColliderBlueprintResult ReadColliderBlueprint(const ComponentBlueprint& component) {
  ColliderBlueprintResult result;
  if (component.type == nullptr) return result;
  const std::type_index kind = component.type->type;
  const bool known = kind == typeid(BoxCollider) || kind == typeid(SphereCollider) ||
                     kind == typeid(CapsuleCollider) || kind == typeid(MeshCollider);
  if (!known) return result;

  ColliderBlueprint collider;
  // Matches the MeshCollider constructor, and stands when neither the file nor the registered type
  // supplies a value.
  collider.isStatic = kind == typeid(MeshCollider);
  // An alias of the result's own error, so the early returns below carry the message out with the
  // collider left empty.
  std::string& error = result.error;
  if (!ReadField(component, "center", collider.center, error) ||
      !ReadField(component, "isTrigger", collider.isTrigger, error) ||
      !ReadField(component, "isStatic", collider.isStatic, error)) {
    return result;
  }
  if (kind == typeid(BoxCollider)) {
    Vec3 size{1, 1, 1};
    if (!ReadField(component, "size", size, error)) return result;
    collider.shape = MakeBox(size);
  } else if (kind == typeid(SphereCollider)) {
    SphereShape sphere;
    if (!ReadField(component, "radius", sphere.radius, error)) return result;
    collider.shape = sphere;
  } else if (kind == typeid(CapsuleCollider)) {
    CapsuleShape capsule;
    if (!ReadField(component, "radius", capsule.radius, error) ||
        !ReadField(component, "height", capsule.height, error)) {
      return result;
    }
    collider.shape = capsule;
  } else {
    // Only the mesh kind can reach this branch, as the check on known has turned away everything
    // else.
    MeshShape mesh;
    if (!ReadField(component, "vertices", mesh.vertices, error) ||
        !ReadField(component, "indices", mesh.indices, error)) {
      return result;
    }
    collider.shape = std::move(mesh);
  }
  result.collider = std::move(collider);
  return result;
}

}  // namespace engine
