#pragma once
// Records every fight's event while it lives, to count what a shot or a hit announced.

#include <algorithm>
#include <vector>

#include "platform/fps/combat_events.h"

namespace testsupport {

class CombatLog {
 public:
  CombatLog() {
    Events().clear();
    fps::SubscribeCombat(&Record);
  }
  ~CombatLog() { fps::UnsubscribeCombat(&Record); }
  CombatLog(const CombatLog&) = delete;
  CombatLog& operator=(const CombatLog&) = delete;

  const std::vector<fps::CombatEvent>& events() const { return Events(); }
  void Clear() { Events().clear(); }
  int Count(fps::CombatEventKind kind) const {
    return static_cast<int>(std::count_if(Events().begin(), Events().end(),
                                          [kind](const fps::CombatEvent& e) { return e.kind == kind; }));
  }
  std::vector<fps::CombatEvent> Of(fps::CombatEventKind kind) const {
    std::vector<fps::CombatEvent> found;
    for (const fps::CombatEvent& e : Events()) {
      if (e.kind == kind) found.push_back(e);
    }
    return found;
  }

 private:
  static std::vector<fps::CombatEvent>& Events() {
    static std::vector<fps::CombatEvent> events;
    return events;
  }
  static void Record(engine::Runtime&, const fps::CombatEvent& event) { Events().push_back(event); }
};

}  // namespace testsupport
