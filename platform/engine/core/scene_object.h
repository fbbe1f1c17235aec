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
  void SetLayer(int layer) { layer_ = layer; }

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

  Runtime& runtime_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the runtime once the object is placed in a scene
  bool destroyRequested_ = false;
  bool destroyedItself_ = false;    // Destroy named this object, not only an ancestor
  bool hooksSuppressed_ = false;    // destroyed during its own created hook
  bool activating_ = false;
  Scene* scene_ = nullptr;
  size_t storageIndex_ = 0;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
