#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.

#include <string_view>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

class SceneObject;
class Transform;

enum class Space { Self, World };

// Told when a transform's world pose or scale may have changed: a write to it or to any ancestor,
// or a new parent. Other layers (the physics service) hang one on a transform so they hear about
// moves instead of checking every transform they follow. The call comes during the write: note
// the change there, do the work later.
class TransformObserver {
 public:
  virtual void OnTransformChanged() = 0;
  virtual ~TransformObserver() = default;

 protected:
  TransformObserver() = default;
  // A copy watches nothing until it is added itself.
  TransformObserver(const TransformObserver&) {}
  TransformObserver& operator=(const TransformObserver&) { return *this; }

 private:
  friend class Transform;
  TransformObserver* nextObserver_ = nullptr;  // the transform's list, intrusive
  Transform* observed_ = nullptr;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }

  // Relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  // Every setter stores what it is given; the observers hear of it only when the stored value
  // changed, so code that writes the same pose every frame costs them nothing.
  void SetLocalPosition(const Vec3& position) { Store(localPosition_, position); }
  void SetLocalRotation(const Quat& rotation) { Store(localRotation_, glm::normalize(rotation)); }
  void SetLocalScale(const Vec3& scale) { Store(localScale_, scale); }
  void SetLocalEulerAngles(const Vec3& pitchYawRoll) { SetLocalRotation(Euler(pitchYawRoll)); }

  // In the world.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return EulerAngles(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  void SetEulerAngles(const Vec3& pitchYawRoll) { SetRotation(Euler(pitchYawRoll)); }
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

  void Translate(const Vec3& offset, Space space = Space::Self);
  // Euler angles in degrees, applied in the object's own frame or the world's.
  void Rotate(const Vec3& pitchYawRoll, Space space = Space::Self);
  // Turns about `axis` (world) through `point` by `degrees`, moving and turning the object.
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kUp);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // keepWorld keeps the world pose; otherwise the local values stay as they are.
  void SetParent(Transform* parent, bool keepWorld = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  size_t siblingIndex() const;
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  // True for this transform and every one below it.
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // Hangs `observer` on this transform (it must not be on one already) or takes it off again
  // (nothing when it is not on this one). The observer must come off before either goes.
  void AddObserver(TransformObserver& observer);
  void RemoveObserver(TransformObserver& observer);
  // Tells the observers of this transform, and of every one below it, that it changed. The
  // setters do it; code that changes what an observer reads elsewhere (the object's layer) too.
  void Changed() {
    if (observedBelow_ != 0) NotifySubtree();
  }
  template <class T>
  void Store(T& field, const T& value) {
    const bool changed = field != value;  // a NaN always counts as a change
    field = value;
    if (changed) Changed();
  }

 private:
  friend class SceneObject;
  friend class Runtime;
  void DetachFromParent();
  void NotifySubtree();
  // Adds `delta` to the observer count of every ancestor, this one included.
  void CountObservers(int delta);

  SceneObject& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  TransformObserver* observers_ = nullptr;
  // Observers on this transform and all below it: a write to a transform nobody watches (most
  // of them) costs one test.
  int observedBelow_ = 0;
};

}  // namespace engine
