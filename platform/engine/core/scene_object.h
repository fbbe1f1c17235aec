#pragma once
// A named thing in a scene: tag, physics layer, active flag, a transform and its components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/transform.h"

namespace engine {

class Runtime;
struct Scene;

class SceneObject final : public Object {
 public:
  SceneObject(Runtime& runtime, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) {
    layer_ = layer;
    transform_.Changed();  // colliders follow the layer as they follow the pose
  }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs the enabled (and, the first time, created) hooks of the subtree, or the disabled ones.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Runtime& runtime() const { return runtime_; }
  Scene* scene() const { return scene_; }
  // Destroy was asked for; the object goes at the end of the frame and no search finds it.
  bool destroyRequested() const { return destroyRequested_; }
  // "Parent/Child/Name" from the scene root.
  std::string path() const;

  template <class T>
  T* GetComponent() const {
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) return match;
    }
    return nullptr;
  }
  // This object first, then its children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.children()) {
      if (T* found = child->object().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) out.push_back(match);
    }
    for (Transform* child : transform_.children()) child->object().GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      if (T* found = t->object().GetComponent<T>()) return found;
    }
    return nullptr;
  }

  // Adds a component at run time; on an active object its created and enabled hooks run now
  // and its started hook before its first frame.
  template <class T>
  T* AddComponent() {
    TypeRegistry::Instance().Get<T>();
    auto component = std::make_unique<T>();
    T* raw = component.get();
    AddComponent(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Runtime;
  friend class Transform;
  void OnParentChanged();

  // Searches find it and its components take part: active in the hierarchy and not going.
  bool live() const { return activeInHierarchy_ && !destroyRequested_; }
  // Live, and not silenced by a destroy during its own created hook.
  bool hearsHooks() const { return live() && !hooksSuppressed_; }

  Runtime& runtime_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  // Its own flag: set by SetActive (through the runtime), a scene file or the original of a clone.
  bool activeSelf_ = true;
  // Active itself, under an active parent, in a scene: the runtime recomputes it whenever the own
  // flag, the parent or the scene changes (false until the object is placed in a scene).
  bool activeInHierarchy_ = false;
  // It or an ancestor was destroyed: set by Destroy and teardown, cleared by Reprieve when it is
  // taken out from under a destroyed parent before the frame ends; freed at the frame's end.
  bool destroyRequested_ = false;
  // Destroy named this object, not only an ancestor: set by Destroy, never cleared; no reprieve.
  bool destroyedItself_ = false;
  // Destroyed while its own created hook ran: set by Destroy; no further hook of its components.
  bool hooksSuppressed_ = false;
  // The scene whose tree it is in: set by Adopt and by the scene build.
  Scene* scene_ = nullptr;
  // Its slot in the runtime's object storage: kept by NewObject and FreeObject.
  size_t storageIndex_ = 0;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

inline bool Component::live() const {
  return object_ && object_->activeInHierarchy() && !object_->destroyRequested() && !destroyRequested_;
}

}  // namespace engine
