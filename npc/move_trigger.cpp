#include "npc/move_trigger.h"

#include "npc/ai.h"

namespace npc {
namespace {

constexpr float kFacePlayerTurnSpeed = 10;
constexpr float kFacePlayerTurnSeconds = 2;

}  // namespace

void MoveTrigger::OnTriggerEnter(engine::Collider& /*other*/) {
  // Only the player's controller is reported to a trigger's object.
  AI* npc = npcToMove.get();
  engine::SceneObject* destination = movePosition.get();
  if (triggered || !npc || !destination) return;
  triggered = true;
  npc->GoToPosition(destination->transform().position(), runToPosition);
  npc->Trace("MoveTrigger", runToPosition ? "sent: run" : "sent: walk");
}

void MoveTrigger::OnUpdate() {
  if (!triggered || faced) return;
  AI* npc = npcToMove.get();
  engine::SceneObject* destination = movePosition.get();
  engine::SceneObject* player = npc ? npc->playerTransform.get() : nullptr;
  if (!npc || !destination || !player) return;
  // Arrived as the idle loop counts it: not farther than the arrival radius.
  if (engine::Distance(npc->transform().position(), destination->transform().position()) > npc->pickNextDestDist) return;
  faced = true;
  // The send-off asked any turn to end (GoToPosition); this new one is meant, as with an order.
  npc->cancelRotate = false;
  npc->StartTurn(player->transform().position(), kFacePlayerTurnSpeed, kFacePlayerTurnSeconds, false);
  npc->Trace("MoveTrigger", "arrived: face the player");
}

void MoveTrigger::Describe(engine::Describer<MoveTrigger>& d) {
  d.Field("npcToMove", &MoveTrigger::npcToMove);
  d.Field("movePosition", &MoveTrigger::movePosition);
  d.Field("runToPosition", &MoveTrigger::runToPosition);
}

}  // namespace npc
