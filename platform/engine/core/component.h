#pragma once
// The base of every script: its own enabled flag, the lifecycle hooks, timed routines and
// delayed calls of its own operations.
//
// Hook order: when objects come alive (a scene loads, a subtree is cloned or activated) every
// OnCreated of them runs first, then every OnEnabled, then before their first frame every
// OnStarted. Objects under an inactive parent get no hook until they are first activated. An
// object destroyed inside its own OnCreated gets no further hook at all.

#include <string>
#include <string_view>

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

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool hooked_ = false;  // OnEnabled ran and OnDisabled has not
  bool started_ = false;
  bool destroyRequested_ = false;
  int updateSlot_ = -1;
};

}  // namespace engine

// GetComponent<T> is defined at the end of scene_object.h, where SceneObject is complete.
#include "platform/engine/core/scene_object.h"
