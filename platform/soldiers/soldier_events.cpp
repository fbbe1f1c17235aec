/*
 * Keeps one process-wide list of function pointers and calls them in turn when a soldier is
 * counted. Subscribing and unsubscribing edit the list itself, while announcing walks a copy.
 */
#include "platform/soldiers/soldier_events.h"

#include <algorithm>
#include <vector>

namespace soldiers {
namespace {

// Built on the first call, so it is ready however early a listener subscribes.
std::vector<SoldierCountedListener>& Listeners() {
  static std::vector<SoldierCountedListener> listeners;
  return listeners;
}

}  // namespace

void SubscribeSoldierCounted(SoldierCountedListener listener) {
  auto& listeners = Listeners();
  // A null pointer is ignored, so announcing can call the entries unchecked.
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void UnsubscribeSoldierCounted(SoldierCountedListener listener) {
  auto& listeners = Listeners();
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnnounceSoldierCounted(engine::Runtime& runtime, EnemySoldier& soldier) {
  // A listener may unsubscribe itself; walk a copy (a handful of pointers, once per kill).
  const std::vector<SoldierCountedListener> listeners = Listeners();
  for (SoldierCountedListener listener : listeners) listener(runtime, soldier);
}

}  // namespace soldiers
