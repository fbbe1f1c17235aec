#include "platform/fps/step_events.h"

#include <algorithm>
#include <vector>

namespace fps {
namespace {
std::vector<StepListener>& Listeners() {
  static std::vector<StepListener> listeners;
  return listeners;
}
}  // namespace

void SubscribeSteps(StepListener listener) {
  std::vector<StepListener>& listeners = Listeners();
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void UnsubscribeSteps(StepListener listener) {
  std::vector<StepListener>& listeners = Listeners();
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnnounceStep(engine::Runtime& runtime, const StepEvent& event) {
  // A copy: a listener may unsubscribe while it is told.
  const std::vector<StepListener> listeners = Listeners();
  for (StepListener listener : listeners) listener(runtime, event);
}

}  // namespace fps
