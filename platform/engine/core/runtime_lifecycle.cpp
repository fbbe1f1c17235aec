// The lifecycle of objects and components: hooks, activation, destroys and teardown; creating and
// cloning objects, which ends in the same hooks.

#include "platform/engine/core/runtime.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/engine/core/reflection.h"

namespace engine {

namespace {

// A start may enable or add components that need a start of their own, and those run in another
// pass of the same frame. Bounded so that a component that adds one more with every start cannot
// hang the frame; what is left starts at the beginning of the next frame.
constexpr int kMaxStartPasses = 16;

void CollectPreOrder(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (Transform* child : object.transform().children()) CollectPreOrder(child->object(), out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Storage and placement

SceneObject* Runtime::NewObject(std::string name) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  objects_.back()->storageIndex_ = objects_.size() - 1;
  return objects_.back().get();
}

void Runtime::FreeObject(SceneObject& object) {
  const size_t index = object.storageIndex_;
  if (index >= objects_.size() || objects_[index].get() != &object) return;
  if (index != objects_.size() - 1) {
    std::swap(objects_[index], objects_.back());
    objects_[index]->storageIndex_ = index;
  }
  objects_.pop_back();
}

void Runtime::Adopt(SceneObject* object, Scene* scene) {
  Scene* old = object->scene_;
  if (old) old->roots.erase(std::remove(old->roots.begin(), old->roots.end(), object), old->roots.end());
  if (!object->transform().parent() && scene) scene->roots.push_back(object);
  std::vector<SceneObject*> subtree;
  CollectPreOrder(*object, subtree);
  for (SceneObject* member : subtree) member->scene_ = scene;
}

Scene* Runtime::SceneFor(const Transform* parent) {
  if (parent) return parent->object().scene_;
  return activeScene_ ? activeScene_.get() : &persistent_;
}

void Runtime::AttachUnder(Transform& child, Transform& parent) {
  child.parent_ = &parent;
  parent.children_.push_back(&child);
}

void Runtime::DontDestroyOnLoad(SceneObject& object) {
  SceneObject& root = object.transform().root().object();
  if (root.scene_ == &persistent_) return;
  Adopt(&root, &persistent_);
}

// ---------------------------------------------------------------------------------------------
// Hooks and activation

bool Runtime::HearsHooks(const Component& component) {
  return !component.destroyRequested_ && component.object_->hearsHooks();
}

void Runtime::RefreshHierarchyActive(SceneObject& root, std::vector<SceneObject*>& changed) {
  const Transform* parent = root.transform().parent();
  const bool parentActive = parent ? parent->object().activeInHierarchy_ : root.scene_ != nullptr;
  const bool active = parentActive && root.activeSelf_;
  if (active != root.activeInHierarchy_) {
    root.activeInHierarchy_ = active;
    changed.push_back(&root);
  } else if (!active) {
    return;  // nothing below can change either
  }
  for (Transform* child : root.transform().children()) RefreshHierarchyActive(child->object(), changed);
}

void Runtime::ApplyHierarchyActive(SceneObject& root) {
  std::vector<SceneObject*> changed;
  RefreshHierarchyActive(root, changed);
  if (changed.empty()) return;
  if (root.activeInHierarchy_) {
    ComeAlive(changed);
  } else {
    GoQuiet(changed);
  }
}

void Runtime::RunCreatedHook(Component& component) {
  component.created_ = true;
  SceneObject* outer = std::exchange(creatingObject_, component.object_);
  component.OnCreated();
  creatingObject_ = outer;
}

void Runtime::ComeAlive(const std::vector<SceneObject*>& objects) {
  std::vector<Component*> batch;
  for (SceneObject* object : objects) {
    for (const auto& component : object->components_) batch.push_back(component.get());
  }
  for (Component* component : batch) {
    if (HearsHooks(*component) && !component->created_) RunCreatedHook(*component);
  }
  for (Component* component : batch) {
    if (HearsHooks(*component) && component->created_ && component->awaitsEnabledHook()) HookEnabled(*component);
  }
}

void Runtime::GoQuiet(const std::vector<SceneObject*>& objects) {
  for (SceneObject* object : objects) {
    // By index: a hook may add components to the object.
    for (size_t i = 0; i < object->components_.size(); ++i) Quiet(*object->components_[i], !object->hooksSuppressed_);
  }
}

void Runtime::HookEnabled(Component& component) {
  component.hooked_ = true;
  const uint8_t hooks = component.type_ ? component.type_->frameHooks : Component::kEveryFrameHook;
  for (int kind = 0; kind < kFrameHookKinds; ++kind) {
    if ((hooks & (1u << kind)) == 0) continue;
    std::vector<Component*>& list = hookLists_[kind];
    component.hookSlots_[kind] = static_cast<int>(list.size());
    list.push_back(&component);
  }
  if (!component.started_) pendingStarts_.emplace_back(&component);
  component.OnEnabled();
}

void Runtime::HookDisabled(Component& component, bool runHook) {
  if (!component.hooked_) return;
  component.hooked_ = false;
  for (int kind = 0; kind < kFrameHookKinds; ++kind) {
    int& slot = component.hookSlots_[kind];
    if (slot < 0) continue;
    hookLists_[kind][static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    hookListsDirty_ = true;
  }
  if (runHook) component.OnDisabled();
}

void Runtime::Quiet(Component& component, bool runDisabledHook) {
  HookDisabled(component, runDisabledHook);
  EndRoutinesAndCalls(component);
}

void Runtime::EndRoutinesAndCalls(Component& component) {
  scheduler_.StopAll(&component);
  CancelCalls(component);
}

void Runtime::SetObjectActive(SceneObject& object, bool active) {
  if (object.activeSelf_ == active) return;
  object.activeSelf_ = active;
  ApplyHierarchyActive(object);
}

void Runtime::AddComponentTo(SceneObject& object, std::unique_ptr<Component> component) {
  Component& added = *component;
  added.object_ = &object;
  added.type_ = TypeRegistry::Instance().Find(typeid(added));
  object.components_.push_back(std::move(component));
  if (!object.hearsHooks()) return;
  RunCreatedHook(added);
  // The created hook may have changed the object, or destroyed either.
  if (added.live() && added.awaitsEnabledHook()) HookEnabled(added);
}

void Runtime::SetComponentEnabled(Component& component, bool enabled) {
  if (component.enabled_ == enabled) return;
  component.enabled_ = enabled;
  SceneObject& object = *component.object_;
  if (!object.activeInHierarchy_ || object.hooksSuppressed_ || component.destroyRequested_) return;
  if (enabled) {
    if (!component.created_) RunCreatedHook(component);
    if (component.awaitsEnabledHook() && !object.destroyRequested_) HookEnabled(component);
  } else {
    HookDisabled(component);
  }
}

void Runtime::RunPendingStarts() {
  for (int pass = 0; pass < kMaxStartPasses && !pendingStarts_.empty(); ++pass) {
    std::vector<Ref<Component>> starting;
    starting.swap(pendingStarts_);
    for (const Ref<Component>& ref : starting) {
      Component* component = ref.get();
      if (!component || component->started_ || !component->hooked_) continue;
      component->started_ = true;
      component->OnStarted();
    }
  }
}

void Runtime::RunHook(void (Component::*hook)(), uint8_t hookBit) {
  // By index: a hook may enable components, which grows the list. Those wait for their started
  // hook, so the count is fixed.
  const std::vector<Component*>& list = hookLists_[std::countr_zero(hookBit)];
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* component = list[i];
    if (!component || !component->started_) continue;  // a slot emptied this frame, or not started
    (component->*hook)();
  }
}

void Runtime::DropEmptiedHookSlots() {
  static_assert(Component::kEveryFrameHook == (1u << kFrameHookKinds) - 1, "one hook list per frame hook bit");
  if (!hookListsDirty_) return;
  for (int kind = 0; kind < kFrameHookKinds; ++kind) {
    std::vector<Component*>& list = hookLists_[kind];
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->hookSlots_[kind] = static_cast<int>(i);
  }
  hookListsDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Destroys and teardown

void Runtime::Destroy(SceneObject& object) {
  if (object.destroyRequested_) return;
  std::vector<SceneObject*> subtree;
  CollectPreOrder(object, subtree);
  for (SceneObject* member : subtree) {
    member->destroyRequested_ = true;
    // Only the object whose created hook is running gets no further hook; others in the same
    // batch that were created already still hear that they are destroyed.
    if (member == creatingObject_) member->hooksSuppressed_ = true;
  }
  object.destroyedItself_ = true;
  pendingObjectDestroys_.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  pendingComponentDestroys_.emplace_back(&component);
}

void Runtime::TearDown(SceneObject& object) {
  std::vector<SceneObject*> subtree;
  CollectPreOrder(object, subtree);
  for (SceneObject* member : subtree) member->destroyRequested_ = true;
  // By index: a hook may add components to the object.
  for (SceneObject* member : subtree) {
    for (size_t i = 0; i < member->components_.size(); ++i) Quiet(*member->components_[i], !member->hooksSuppressed_);
  }
  for (SceneObject* member : subtree) {
    if (member->hooksSuppressed_) continue;
    for (size_t i = 0; i < member->components_.size(); ++i) {
      Component& component = *member->components_[i];
      if (component.created_) component.OnDestroyed();
      // Whatever the destroyed hook started ends here too.
      EndRoutinesAndCalls(component);
    }
  }
  // The hooks may have moved members around (a child set free of its parent): every member leaves
  // its parent and its scene's roots before it is freed.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SceneObject& member = **it;
    if (member.scene_) {
      auto& roots = member.scene_->roots;
      roots.erase(std::remove(roots.begin(), roots.end(), &member), roots.end());
    }
    member.transform_.DetachFromParent();
    for (Transform* child : member.transform_.children_) child->parent_ = nullptr;
    member.transform_.children_.clear();
    FreeObject(member);
  }
}

void Runtime::TearDownScene(Scene& scene) {
  // The roots leave the scene's list all at once, so no teardown searches a long list for its
  // root (which made a big scene's end quadratic). Handles, because one root's hooks may move
  // another under it, and that one then goes with it. Until the list stays empty: a going
  // object's hook may create another.
  std::vector<Ref<SceneObject>> going;
  while (!scene.roots.empty()) {
    going.assign(scene.roots.begin(), scene.roots.end());
    scene.roots.clear();
    for (const Ref<SceneObject>& root : going) {
      if (SceneObject* object = root.get()) TearDown(*object);
    }
  }
}

void Runtime::Reprieve(SceneObject& object) {
  if (object.destroyedItself_) return;
  object.destroyRequested_ = false;
  for (Transform* child : object.transform().children()) Reprieve(child->object());
}

void Runtime::ProcessDestroys() {
  while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(pendingComponentDestroys_);
    for (const Ref<Component>& ref : components) {
      Component* component = ref.get();
      if (!component) continue;
      SceneObject& object = component->object();
      Quiet(*component, /*runDisabledHook=*/true);
      if (component->created_ && !object.hooksSuppressed_) component->OnDestroyed();
      EndRoutinesAndCalls(*component);
      auto& list = object.components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; }),
                 list.end());
    }
    std::vector<Ref<SceneObject>> objects;
    objects.swap(pendingObjectDestroys_);
    for (const Ref<SceneObject>& ref : objects) {
      if (SceneObject* object = ref.get()) TearDown(*object);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Creating and cloning objects

SceneObject* Runtime::CreateObject(std::string name, Transform* parent) {
  SceneObject* object = NewObject(std::move(name));
  if (parent) AttachUnder(object->transform_, *parent);
  Adopt(object, SceneFor(parent));
  // A new object has no components yet: this only settles its active state.
  ApplyHierarchyActive(*object);
  return object;
}

SceneObject* Runtime::CloneTree(const SceneObject& original, Transform* parent, RefRemap& remap,
                                std::vector<std::pair<Component*, const Component*>>& copies) {
  SceneObject* clone = NewObject(original.name());
  clone->tag_ = original.tag_;
  clone->layer_ = original.layer_;
  clone->activeSelf_ = original.activeSelf_;
  clone->transform_.localPosition_ = original.transform_.localPosition_;
  clone->transform_.localRotation_ = original.transform_.localRotation_;
  clone->transform_.localScale_ = original.transform_.localScale_;
  if (parent) AttachUnder(clone->transform_, *parent);
  remap.targets[&original] = clone;
  for (const auto& source : original.components_) {
    const TypeInfo* type = source->type_;
    if (!type || !type->create) {
      log_.Warning("clone of '" + original.path() + "' skips a component without a description");
      continue;
    }
    std::unique_ptr<Component> copy = type->create();
    copy->object_ = clone;
    copy->type_ = type;
    copy->enabled_ = source->enabled_;
    remap.targets[source.get()] = copy.get();
    copies.emplace_back(copy.get(), source.get());
    clone->components_.push_back(std::move(copy));
  }
  for (Transform* child : original.transform_.children()) CloneTree(child->object(), &clone->transform_, remap, copies);
  return clone;
}

SceneObject* Runtime::Instantiate(const SceneObject& original, Transform* parent) {
  return Clone(original, parent, std::nullopt);
}

SceneObject* Runtime::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                  Transform* parent) {
  return Clone(original, parent, std::make_pair(position, rotation));
}

SceneObject* Runtime::Clone(const SceneObject& original, Transform* parent,
                            const std::optional<std::pair<Vec3, Quat>>& worldPose) {
  RefRemap remap;
  std::vector<std::pair<Component*, const Component*>> copies;
  // Built detached and attached afterwards: the parent may lie inside the original.
  SceneObject* clone = CloneTree(original, nullptr, remap, copies);
  if (parent) AttachUnder(clone->transform_, *parent);
  if (worldPose) {
    clone->transform_.SetPositionAndRotation(worldPose->first, worldPose->second);
  } else if (!parent) {
    // A clone without a parent keeps the original's place in the world.
    clone->transform_.localPosition_ = original.transform_.position();
    clone->transform_.localRotation_ = original.transform_.rotation();
  }
  for (auto& [copy, source] : copies) {
    for (const FieldInfo& field : source->type_->fields) field.copy(*copy, *source, remap);
  }
  Adopt(clone, SceneFor(parent));
  // A fresh clone can only become active here, so this runs the created and enabled hooks.
  ApplyHierarchyActive(*clone);
  return clone;
}

}  // namespace engine
