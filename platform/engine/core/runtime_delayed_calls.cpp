// Delayed calls of a component's operations, and bindings that call an operation by name.

#include "platform/engine/core/runtime.h"

#include <algorithm>
#include <string>

#include "platform/engine/core/reflection.h"

namespace engine {

// Keeps a list of calls to be made later on components and makes those that are due. ScheduleCall
// fills delayedCalls_; RunDelayedCalls swaps that list into delayedScratch_, works through it and
// puts back what is not yet due. Because an operation may cancel or query calls while that pass
// runs, CancelCalls and HasCall walk both lists, and a cancelled entry only loses its owner
// instead of being erased. Invoke is separate: it calls at once, through a binding.
void Runtime::ScheduleCall(Component& owner, std::string_view operation, float delaySeconds) {
  const OperationInfo* info = owner.typeInfo() ? owner.typeInfo()->FindOperation(operation) : nullptr;
  if (!info || info->takesInt) {
    log_.Warning("delayed call refused: " + owner.typeName() + " has no operation '" + std::string(operation) +
                 "' without an argument");
    return;
  }
  // An inactive owner gets no call and no warning, unlike an unknown operation.
  if (!owner.object().activeInHierarchy()) return;
  DelayedCall call;
  call.owner = &owner;
  call.operation = std::string(operation);
  call.dueTime = clock_.time() + std::max(0.0f, delaySeconds);
  // At least one frame passes: a delay of 0, or a negative one raised to 0, asked for in frame 10
  // runs in frame 11 at the earliest.
  call.dueFrame = clock_.frameCount() + 1;
  delayedCalls_.push_back(std::move(call));
}

void Runtime::CancelCalls(const Component& owner, std::string_view operation) {
  for (auto* list : {&delayedCalls_, &delayedScratch_}) {
    for (DelayedCall& call : *list) {
      if (call.owner.get() == &owner && (operation.empty() || call.operation == operation)) call.owner = nullptr;
    }
  }
}

bool Runtime::HasCall(const Component& owner, std::string_view operation) const {
  for (const auto* list : {&delayedCalls_, &delayedScratch_}) {
    for (const DelayedCall& call : *list) {
      if (call.owner.get() == &owner && call.operation == operation) return true;
    }
  }
  return false;
}

void Runtime::RunDelayedCalls() {
  delayedScratch_.clear();
  // Calls scheduled by an operation during this pass land in the emptied delayedCalls_, so the
  // loop never reaches them and the scratch list does not grow under it.
  std::swap(delayedScratch_, delayedCalls_);
  const uint64_t frame = clock_.frameCount();
  const double now = clock_.time() + Clock::kWaitTolerance;
  for (size_t i = 0; i < delayedScratch_.size(); ++i) {
    Component* owner = delayedScratch_[i].owner.get();
    // A call whose owner is inactive by now is dropped, not postponed.
    if (!owner || !owner->object().activeInHierarchy()) continue;
    if (frame >= delayedScratch_[i].dueFrame && now >= delayedScratch_[i].dueTime) {
      std::string operation = delayedScratch_[i].operation;
      delayedScratch_[i].owner = nullptr;  // spent: IsInvoking is false inside the call
      owner->CallOperation(operation);
    } else {
      delayedCalls_.push_back(delayedScratch_[i]);
      delayedScratch_[i].owner = nullptr;
    }
  }
  delayedScratch_.clear();
}

bool Runtime::Invoke(const OperationBinding& binding) {
  SceneObject* target = binding.target.get();
  if (!target) {
    log_.Warning("binding of '" + binding.operation + "' has no target");
    return false;
  }
  for (const auto& component : target->components()) {
    const TypeInfo* type = component->typeInfo();
    if (!type || (!binding.component.empty() && type->name != binding.component)) continue;
    // The first matching component that has the operation decides the result; later ones are not
    // tried even if its call returns false.
    if (type->FindOperation(binding.operation)) return component->CallOperation(binding.operation, binding.argument);
  }
  log_.Warning("no operation '" + binding.operation + "' on '" + target->path() + "'");
  return false;
}

}  // namespace engine
