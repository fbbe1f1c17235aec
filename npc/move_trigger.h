#pragma once
// A move trigger: a trigger zone that sends its NPC to a point when the player walks in, and
// turns the NPC to face the player once it has arrived (speed 10, time limit 2 s, not
// attacking). It acts once; the NPC's idle loop does the walking (an ordered move, see
// AI::GoToPosition).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/colliders.h"

namespace npc {

class AI;

class MoveTrigger : public engine::Component, public engine::TriggerListener {
 public:
  // Scene settings.
  engine::Ref<AI> npcToMove;                    // the NPC sent
  engine::Ref<engine::SceneObject> movePosition;  // where to; its position becomes the NPC's home
  bool runToPosition = true;                    // run (true) or walk there

  // Run-time state.
  bool triggered = false;  // the player came in and the NPC was sent
  bool faced = false;      // the NPC arrived and was turned to the player

  void OnTriggerEnter(engine::Collider& other) override;
  static void Describe(engine::Describer<MoveTrigger>& d);

 protected:
  void OnUpdate() override;
};

}  // namespace npc
