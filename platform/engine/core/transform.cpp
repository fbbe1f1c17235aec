/*
 * Keeps a tree of local poses and derives world poses from it. World getters climb the parents on
 * each call, and world setters convert to the parent's space before they store. SetParent and
 * DetachFromParent change the child lists and the observer counts together, so NotifySubtree can
 * skip branches nobody watches. SetParent tells the owning object last, once the tree is
 * consistent again.
 */
#include "platform/engine/core/transform.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"

namespace engine {

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  return parent_->rotation() * localRotation_;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return parent_->lossyScale() * localScale_;
}

// The order is scale, then rotation, then translation; InverseTransformPoint undoes them in
// reverse.
Vec3 Transform::TransformPoint(const Vec3& local) const { return position() + rotation() * (lossyScale() * local); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 scale = lossyScale();
  Vec3 unrotated = glm::inverse(rotation()) * (world - position());
  // An axis scaled to zero has no inverse, so its coordinate becomes 0 instead of infinity or NaN.
  auto safe = [](float value, float by) { return by == 0 ? 0.0f : value / by; };
  return {safe(unrotated.x, scale.x), safe(unrotated.y, scale.y), safe(unrotated.z, scale.z)};
}

void Transform::SetPosition(const Vec3& position) {
  Store(localPosition_, parent_ ? parent_->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quat& rotation) {
  Quat world = glm::normalize(rotation);
  // Removes the parent's rotation from the left, matching rotation(), which multiplies the
  // parent's in on that side. Normalizing keeps rounding errors from building up.
  Store(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

void Transform::Translate(const Vec3& offset, Space space) {
  // In Self space the offset is turned by the rotation but not scaled, so its length stays in
  // world units.
  SetPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

void Transform::Rotate(const Vec3& pitchYawRoll, Space space) {
  Quat turn = Euler(pitchYawRoll);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left.
    SetLocalRotation(localRotation_ * turn);
  } else {
    SetRotation(turn * rotation());
  }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat turn = AngleAxis(degrees, axis);
  // Turns the offset from the point, then adds the point back: half a turn about Y through x = 1
  // moves an object from x = 2 to x = 0.
  SetPosition(point + turn * (position() - point));
  SetRotation(turn * rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  Vec3 direction = worldTarget - position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation is left alone.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(LookRotation(direction, worldUp));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Must run while parent_ is still set, as the count is taken off every former ancestor.
  if (observedBelow_ != 0) parent_->CountObservers(-observedBelow_);
  parent_ = nullptr;
}

// Each transform's observedBelow_ covers its own observers and those of its whole subtree, so a
// change has to reach all ancestors.
void Transform::CountObservers(int delta) {
  for (Transform* t = this; t; t = t->parent_) t->observedBelow_ += delta;
}

void Transform::AddObserver(TransformObserver& observer) {
  // An observer holds a single list link and can watch one transform at a time; adding it again
  // does nothing.
  if (observer.observed_ != nullptr) return;
  observer.observed_ = this;
  observer.nextObserver_ = observers_;
  observers_ = &observer;
  CountObservers(1);
}

void Transform::RemoveObserver(TransformObserver& observer) {
  if (observer.observed_ != this) return;
  // Walks the links rather than the nodes, so removing the first observer needs no special case.
  for (TransformObserver** link = &observers_; *link; link = &(*link)->nextObserver_) {
    if (*link == &observer) {
      *link = observer.nextObserver_;
      break;
    }
  }
  observer.nextObserver_ = nullptr;
  observer.observed_ = nullptr;
  CountObservers(-1);
}

void Transform::NotifySubtree() {
  for (TransformObserver* observer = observers_; observer; observer = observer->nextObserver_) {
    observer->OnTransformChanged();
  }
  for (Transform* child : children_) {
    if (child->observedBelow_ != 0) child->NotifySubtree();
  }
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  // Refuses a parent inside this transform's own subtree, which would close a loop and make every
  // climb to the root endless.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // Read before detaching, because both values depend on the old parent.
  Vec3 worldPosition = position();
  Quat worldRotation = rotation();
  DetachFromParent();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (observedBelow_ != 0) parent_->CountObservers(observedBelow_);
  }
  if (keepWorld) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
  }
  // The world scale, and without keepWorld the pose, follow the new parent.
  Changed();
  // Runs after the new links are in place, since the owner takes its scene and active state from
  // the new parent.
  owner_.OnParentChanged();
}

size_t Transform::siblingIndex() const {
  // A root reports 0 whatever its place in the scene.
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  // An empty path returns this transform. For "A/B" the first child named "A" is taken, and its
  // later namesakes are not tried if it has no "B".
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (child->owner_.name() == name) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at this transform, so a transform counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace engine
