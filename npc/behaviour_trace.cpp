/*
 * Keeps an NPC's recent branch changes in a fixed ring and detects a routine that switches too
 * fast. Record drops a repeat of the routine's last branch, stores anything else and signals the
 * first storm through its return value. Separately, one process-wide watch pairs an NPC name with
 * a callback; Record never calls it, callers look it up by name.
 */
#include "npc/behaviour_trace.h"

#include <cstdio>
#include <cstring>

namespace npc {
namespace {

struct Watch {
  std::string name;
  DecisionWatcher watcher;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

bool SameName(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

}  // namespace

std::string Decision::Describe() const {
  char line[160];
  if (unit) {
    std::snprintf(line, sizeof line, "%.2f %s: %s %.1f %s", static_cast<double>(time), routine, branch,
                  static_cast<double>(value), unit);
  } else {
    std::snprintf(line, sizeof line, "%.2f %s: %s", static_cast<double>(time), routine, branch);
  }
  return line;
}

// Names are kept as pointers, not copied, so the strings must outlive the trace. Adding a routine
// may move the vector, so the reference holds only until then.
BehaviourTrace::RoutineState& BehaviourTrace::StateOf(const char* routine) {
  for (RoutineState& state : routines_) {
    if (SameName(state.routine, routine)) return state;
  }
  routines_.push_back({});
  routines_.back().routine = routine;
  return routines_.back();
}

BehaviourTrace::Outcome BehaviourTrace::Record(const Decision& decision) {
  RoutineState& state = StateOf(decision.routine);
  if (SameName(state.lastBranch, decision.branch)) return Outcome::Repeat;
  state.lastBranch = decision.branch;

  ring_[next_] = decision;
  next_ = (next_ + 1) % kCapacity;
  if (size_ < kCapacity) ++size_;

  // The switch times of this routine: the oldest kept lies kStormSwitches switches back.
  state.switchTimes[state.next] = decision.time;
  state.next = (state.next + 1) % state.switchTimes.size();
  if (state.count < state.switchTimes.size()) ++state.count;
  if (stormReported_ || state.count < state.switchTimes.size()) return Outcome::Kept;
  const float oldest = state.switchTimes[state.next];  // the slot written next is the oldest
  // Nine slots span eight switches: times 0.0, 0.1 and so on to 0.8 s give a gap of 0.8, a storm;
  // a gap of exactly 1 s is none.
  if (decision.time - oldest >= 1) return Outcome::Kept;
  stormReported_ = true;
  return Outcome::StormStarted;
}

std::vector<Decision> BehaviourTrace::Decisions() const {
  std::vector<Decision> kept;
  kept.reserve(size_);
  // Adding kCapacity first keeps the unsigned subtraction from going below zero: after 5 records
  // next_ is 5 and first is 0; after 40 both are 8.
  const size_t first = (next_ + kCapacity - size_) % kCapacity;
  for (size_t i = 0; i < size_; ++i) kept.push_back(ring_[(first + i) % kCapacity]);
  return kept;
}

const Decision* BehaviourTrace::Last(const char* routine) const {
  for (size_t i = 0; i < size_; ++i) {
    const Decision& d = ring_[(next_ + kCapacity - 1 - i) % kCapacity];
    if (SameName(d.routine, routine)) return &d;
  }
  return nullptr;
}

std::string BehaviourTrace::Describe() const {
  std::string text;
  for (const Decision& d : Decisions()) {
    text += d.Describe();
    text += '\n';
  }
  return text;
}

void WatchNpcDecisions(std::string name, DecisionWatcher watcher) {
  TheWatch() = {std::move(name), std::move(watcher)};
}

const DecisionWatcher* DecisionWatcherFor(const std::string& npcName) {
  const Watch& watch = TheWatch();
  if (watch.name.empty() || !watch.watcher || watch.name != npcName) return nullptr;
  // Points into the shared watch, so a later WatchNpcDecisions replaces what it refers to.
  return &watch.watcher;
}

}  // namespace npc
