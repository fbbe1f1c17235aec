#pragma once
// The base of every script: its own enabled flag, the lifecycle hooks, timed routines and
// delayed calls of its own operations.
//
// Hook order: when objects come alive (a scene loads, a subtree is cloned or activated) every
// OnCreated of them runs first, then every OnEnabled, then before their first frame every
// OnStarted. Objects under an inactive parent get no hook until they are first activated. An
// object destroyed inside its own OnCreated gets no further hook at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Runtime;
struct TypeInfo;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Runtime& runtime() const;
  const TypeInfo* typeInfo() const { return type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Runs the routine at once up to its first wait; it ends with this component's object.
  // Refused (empty handle, one log line) while the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  // One of the routines this type lists in its description.
  RoutineHandle StartRoutine(std::string_view name);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Calls one of this type's described operations after `delaySeconds` of scaled time.
  void Invoke(std::string_view operation, float delaySeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;

  // Calls a described operation by name now; false when the type has no such operation.
  bool CallOperation(std::string_view operation, int argument = 0);

  // The per-frame hooks a type overrides, as bits: the runtime calls only those, so a scene of
  // thousands of components pays nothing for the hooks they leave empty. A hook that is not
  // Component's own, or that cannot be told from here (hidden by its type), counts as overridden.
  static constexpr uint8_t kUpdateHook = 1;
  static constexpr uint8_t kLateUpdateHook = 2;
  static constexpr uint8_t kFixedUpdateHook = 4;
  static constexpr uint8_t kEveryFrameHook = kUpdateHook | kLateUpdateHook | kFixedUpdateHook;
  template <class T>
  static constexpr uint8_t FrameHooksOf() {
    using Hook = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnUpdate), Hook>; }) hooks |= kUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnLateUpdate), Hook>; }) hooks |= kLateUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnFixedUpdate), Hook>; }) hooks |= kFixedUpdateHook;
    return hooks;
  }

 protected:
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnStarted() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}

 private:
  friend class Runtime;
  friend class SceneObject;

  // Not going itself, on an object that is active in the hierarchy and not going (defined at the
  // end of scene_object.h).
  bool live() const;
  // Enabled and its enabled hook not run yet: due once it is created on a live object.
  bool awaitsEnabledHook() const { return enabled_ && !hooked_; }

  // The object it is on and its description: set by the runtime when it is added or built.
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  // Its own flag: set by SetEnabled (through the runtime), a scene file or the original of a clone.
  bool enabled_ = true;
  // OnCreated ran or runs: set by the runtime just before the hook, never cleared; only a
  // created component hears OnDestroyed.
  bool created_ = false;
  // OnEnabled ran and OnDisabled has not: set by HookEnabled, cleared by HookDisabled; while set
  // the component is in the runtime's lists of the frame hooks its type overrides.
  bool hooked_ = false;
  // OnStarted ran: set once by the pending starts, before the hook; update hooks wait for it.
  bool started_ = false;
  // Destroy named this component: set by the runtime's Destroy; it goes at the frame's end.
  bool destroyRequested_ = false;
  // Its index in the runtime's list of each frame hook (update, late update, fixed update) while
  // hooked and its type overrides that hook, -1 otherwise: kept by the runtime.
  int hookSlots_[3] = {-1, -1, -1};
};

}  // namespace engine

// GetComponent<T> is defined at the end of scene_object.h, where SceneObject is complete.
#include "platform/engine/core/scene_object.h"
