/*
 * Forwards a component's requests to the runtime and its scheduler, and finds operations and
 * routines by name through the type description. The object and type pointers start null: name
 * lookups and stop calls check for that, while the delayed-call methods need the object to be set
 * already.
 */
#include "platform/engine/core/component.h"

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

Runtime& Component::runtime() const { return object_->runtime(); }

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}

void Component::SetEnabled(bool enabled) { runtime().SetComponentEnabled(*this, enabled); }

bool Component::isActiveAndEnabled() const {
  // A component marked for destruction reports false at once, although it stays in place until the
  // frame's end.
  return enabled_ && object_ && object_->activeInHierarchy() && !destroyRequested_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!live()) {
    runtime().log().Warning("routine not started: object '" + (object_ ? object_->path() : std::string("?")) +
                            "' is inactive or going");
    return {};
  }
  return runtime().scheduler().Start(this, std::move(routine));
}

RoutineHandle Component::StartRoutine(std::string_view name) {
  const RoutineInfo* info = type_ ? type_->FindRoutine(name) : nullptr;
  if (!info) {
    runtime().log().Warning("no routine '" + std::string(name) + "' on " + typeName());
    return {};
  }
  // The routine is built before the other overload checks that the component is live, so a refused
  // start builds it and then drops it.
  Routine routine = info->make(*this);
  return StartRoutine(std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  // The runtime is reached through the object, so without one there is nothing to stop.
  if (object_) runtime().scheduler().Stop(handle);
}

void Component::StopAllRoutines() {
  if (object_) runtime().scheduler().StopAll(this);
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
  if (destroyRequested_) return;  // it would outlive the component
  runtime().ScheduleCall(*this, operation, delaySeconds);
}

void Component::CancelInvoke() { runtime().CancelCalls(*this); }

void Component::CancelInvoke(std::string_view operation) { runtime().CancelCalls(*this, operation); }

bool Component::IsInvoking(std::string_view operation) const { return runtime().HasCall(*this, operation); }

bool Component::CallOperation(std::string_view operation, int argument) {
  // False means only that the name was not found; the operation's own outcome is not reported.
  const OperationInfo* info = type_ ? type_->FindOperation(operation) : nullptr;
  if (!info) return false;
  info->call(*this, argument);
  return true;
}

}  // namespace engine
