#include "platform/fps/combat_events.h"

#include <algorithm>
#include <vector>

namespace fps {
namespace {

std::vector<CombatListener>& Listeners() {
  static std::vector<CombatListener> listeners;
  return listeners;
}

}  // namespace

void SubscribeCombat(CombatListener listener) {
  auto& listeners = Listeners();
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void UnsubscribeCombat(CombatListener listener) {
  auto& listeners = Listeners();
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnnounceCombat(engine::Runtime& runtime, const CombatEvent& event) {
  auto& listeners = Listeners();
  if (listeners.empty()) return;
  // A listener may unsubscribe itself; walk a copy (a handful of pointers, a shot at most).
  const std::vector<CombatListener> copy = listeners;
  for (CombatListener listener : copy) listener(runtime, event);
}

}  // namespace fps
