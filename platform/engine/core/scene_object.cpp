/*
 * Forwards changes of an object's active flag, components and parent to its runtime, which does
 * the work across the hierarchy. Paths are rebuilt from the parent chain on each call.
 */
#include "platform/engine/core/scene_object.h"

#include "platform/engine/core/runtime.h"

namespace engine {

SceneObject::SceneObject(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) { runtime_.SetObjectActive(*this, active); }

std::string SceneObject::path() const {
  std::string result = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) result = t->object().name() + "/" + result;
  return result;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  // Taken before the move, which leaves the unique_ptr empty.
  Component* raw = component.get();
  runtime_.AddComponentTo(*this, std::move(component));
  return raw;
}

void SceneObject::OnParentChanged() {
  // Taken out from under a destroyed parent before the frame ended: it stays.
  const bool parentGoing = transform_.parent() && transform_.parent()->object().destroyRequested_;
  if (destroyRequested_ && !destroyedItself_ && !parentGoing) runtime_.Reprieve(*this);
  // An object that becomes a root stays in the scene it was in. Adopt comes before the active
  // state is recomputed, because that state depends on the scene.
  Scene* newScene = transform_.parent() ? transform_.parent()->object().scene_ : scene_;
  runtime_.Adopt(this, newScene);
  runtime_.ApplyHierarchyActive(*this);
}

}  // namespace engine
