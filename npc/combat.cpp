// The NPC's fighting behaviour.
//
// The attack loop is not written yet: for now it ends as soon as it starts, so a hunter runs to
// where the player stood when it spawned.

#include "npc/ai.h"

namespace npc {

engine::Routine AI::AttackTarget() { co_return; }

}  // namespace npc
