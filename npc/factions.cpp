#include "npc/factions.h"

#include <algorithm>
#include <array>

namespace npc {
namespace {

struct FactionRule {
  int faction;
  std::array<int, 2> hostileFactions;  // 0 marks an unused entry
  bool hostileToAllButOwn;
  bool playerOnlyOnceHurt;
};

constexpr std::array<FactionRule, 3> kFactionRules{{
    {1, {2, 3}, false, true},
    {2, {1, 3}, false, false},
    {3, {0, 0}, true, false},
}};

const FactionRule* RuleOf(int faction) {
  for (const FactionRule& rule : kFactionRules) {
    if (rule.faction == faction) return &rule;
  }
  return nullptr;  // a faction without a row fights no NPC and takes the player as an enemy
}

}  // namespace

bool IsHostileFaction(int faction, int other) {
  const FactionRule* rule = RuleOf(faction);
  if (!rule) return false;
  if (rule->hostileToAllButOwn) return other != faction;
  return other != 0 && std::find(rule->hostileFactions.begin(), rule->hostileFactions.end(), other) !=
                           rule->hostileFactions.end();
}

bool TreatsPlayerAsEnemy(int faction, bool playerAttacked) {
  const FactionRule* rule = RuleOf(faction);
  return !rule || !rule->playerOnlyOnceHurt || playerAttacked;
}

}  // namespace npc
