#pragma once
// An NPC's behaviour trace: a small ring of its last decisions (when, which routine, which
// branch and why), for tests and for watching one NPC from the command line. A decision is
// recorded when a routine takes a branch other than the one it took last, so a steady NPC
// leaves the ring alone and the ring shows how it got where it is.
//
// A routine that switches branches more than kStormSwitches times within one second is stuck
// between two choices (a switching storm): the first such storm of an NPC is reported once.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace npc {

class AI;

struct Decision {
  float time = 0;               // game time, s
  const char* routine = "";     // "StandWatch", "AttackTarget", "CommandNPC", ...
  const char* branch = "";      // what it chose: "follow", "give up", "order: stay"
  float value = 0;              // the number behind the choice (a distance, a time), if any
  const char* unit = nullptr;   // "m", "s"; no unit means `value` is not part of the reason

  // "12.30 AttackTarget: target lost 6.0 s"
  std::string Describe() const;
};

class BehaviourTrace {
 public:
  static constexpr size_t kCapacity = 32;
  // More branch switches than this by one routine within one second is a storm.
  static constexpr int kStormSwitches = 8;

  enum class Outcome {
    Repeat,        // the routine's last branch again: nothing kept
    Kept,          // a new decision
    StormStarted,  // a new decision that starts the NPC's first switching storm (report it)
  };
  Outcome Record(const Decision& decision);

  // The decisions kept, oldest first.
  std::vector<Decision> Decisions() const;
  // The last decision of `routine`, or null.
  const Decision* Last(const char* routine) const;
  // Every kept decision, one line each, oldest first.
  std::string Describe() const;
  bool stormReported() const { return stormReported_; }

 private:
  struct RoutineState {
    const char* routine = nullptr;
    const char* lastBranch = nullptr;
    std::array<float, kStormSwitches + 1> switchTimes{};  // ring of the last switches
    size_t next = 0;
    size_t count = 0;
  };
  RoutineState& StateOf(const char* routine);

  std::array<Decision, kCapacity> ring_{};
  size_t next_ = 0;
  size_t size_ = 0;
  std::vector<RoutineState> routines_;
  bool stormReported_ = false;
};

// Who hears the decisions of the NPC named `name` as they happen (the runner's --trace-npc).
// One watch for the process; an empty name stops watching.
using DecisionWatcher = std::function<void(const AI& npc, const Decision& decision)>;
void WatchNpcDecisions(std::string name, DecisionWatcher watcher);
// The watcher of `npcName`, or null when nobody watches it.
const DecisionWatcher* DecisionWatcherFor(const std::string& npcName);

}  // namespace npc
