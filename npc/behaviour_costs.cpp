/*
 * Holds the process's single set of cost counters, created on first use.
 */
#include "npc/behaviour_costs.h"

namespace npc {

BehaviourCosts& Costs() {
  static BehaviourCosts costs;
  return costs;
}

}  // namespace npc
