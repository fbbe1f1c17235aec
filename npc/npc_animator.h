#pragma once
// The NPC models' animation table and the names the agent drives it by. The integer "AnimState"
// selects Idle (0), Walk (1), Run (2) or Attack (3) from any state; the trigger "Attack" starts
// Attack afresh even while it plays. Attack plays once and returns to Idle. Scene files give the
// table as the Animator's "preset": "npc".

#include "platform/engine/animation/animator_controller.h"

namespace npc {

// The animation controller's integer: 0 idle, 1 walk, 2 run, 3 attack.
inline constexpr char kAnimStateParameter[] = "AnimState";
enum AnimState : int { kAnimIdle = 0, kAnimWalk = 1, kAnimRun = 2, kAnimAttack = 3 };
inline constexpr char kAnimAttackTrigger[] = "Attack";
// The preset name scene files use for this table.
inline constexpr char kNpcAnimatorPreset[] = "npc";

engine::AnimatorController NpcAnimatorController();

// Registers the table as the "npc" preset (idempotent).
void RegisterNpcAnimator();

}  // namespace npc
