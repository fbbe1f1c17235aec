#include "npc/npc_animator.h"

#include <string>
#include <utility>

namespace npc {
namespace {

engine::AnimatorTransition AnimStateTransition(std::string to, AnimState state) {
  engine::AnimatorTransition transition;
  transition.to = std::move(to);
  transition.condition = engine::AnimatorCondition::IntegerEquals;
  transition.parameter = kAnimStateParameter;
  transition.equals = state;
  return transition;
}

}  // namespace

engine::AnimatorController NpcAnimatorController() {
  engine::AnimatorController table;
  // Lengths suit procedural poses: a slow breath, a stride cycle, a quicker one, and the
  // raise-fire-lower of one shot, which the shot routine's 0.7 s minimum covers.
  table.states = {
      {"Idle", 2.0f, true, ""},
      {"Walk", 1.0f, true, ""},
      {"Run", 0.6f, true, ""},
      {"Attack", 0.7f, false, "Idle"},
  };
  table.defaultState = "Idle";
  engine::AnimatorTransition attack;
  attack.to = "Attack";
  attack.condition = engine::AnimatorCondition::Trigger;
  attack.parameter = kAnimAttackTrigger;
  // The trigger comes first: a shot fired with "AnimState" already 3 still restarts the attack.
  table.transitions = {
      attack,
      AnimStateTransition("Idle", kAnimIdle),
      AnimStateTransition("Walk", kAnimWalk),
      AnimStateTransition("Run", kAnimRun),
      AnimStateTransition("Attack", kAnimAttack),
  };
  return table;
}

void RegisterNpcAnimator() { engine::RegisterAnimatorPreset(kNpcAnimatorPreset, &NpcAnimatorController); }

}  // namespace npc
