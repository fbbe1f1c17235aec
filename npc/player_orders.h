#pragma once
// The player's orders to the NPCs, on the player object. Every frame the use ray goes from the
// main camera along its view as far as `reach`; its first solid hit is what the player looks
// at (so no order goes through a wall, and a wall within reach is not "nothing"):
//   - an ally (a collider on the NPC body layer whose object carries an agent, or a body part
//     naming one; faction 1, followOnUse, enabled): the use icon shows, and the frame the use
//     button goes down gives one CommandNPC and cancels the sprint, however long it is held;
//   - nothing within reach: on the frame the use button goes down, and more than 0.5 s after the
//     last move order, a 500 m ray whose first hit is on the level-geometry layer gives the NPC
//     registry's move order at that point.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace npc {

class AI;
class NPCRegistry;

class PlayerOrders : public engine::Component {
 public:
  // Scene settings.
  float reach = 2.5f;  // m, the use ray's length
  // Shown over the crosshair while the player looks at an ally it can order; may be empty.
  engine::Ref<engine::SceneObject> useIcon;

  // Run-time state.
  float lastMoveOrderTime = -16;  // game time of the last move order
  engine::Ref<AI> lookedAt;       // the ally looked at this frame, if any

  // What the use ray sees from `origin` along `direction`: the agent of an orderable ally, or null
  // (nothing, or something else). `nothing` tells whether the ray met nothing within reach.
  AI* LookAt(const engine::Vec3& origin, const engine::Vec3& direction, bool& nothing) const;

  static void Describe(engine::Describer<PlayerOrders>& d);

 protected:
  void OnUpdate() override;

 private:
  NPCRegistry* Registry();
  engine::Ref<NPCRegistry> registry_;
};

// The agent an object stands for: its own, or the one its body part names.
AI* AgentOf(engine::SceneObject& object);

}  // namespace npc
