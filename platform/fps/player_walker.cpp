/*
 * Stores the movement input and sprint flags that other components read; a cancelled sprint stays
 * recorded until the next request clears it.
 */
#include "platform/fps/player_walker.h"

#include <algorithm>

namespace fps {

void PlayerWalker::SetMovementInput(const engine::Vec2& input) {
  // Each axis is clamped on its own, so a full diagonal (1, 1) keeps its length of about 1.41.
  movementInput = {std::clamp(input.x, -1.0f, 1.0f), std::clamp(input.y, -1.0f, 1.0f)};
}

void PlayerWalker::CancelSprint() {
  sprintActive = false;
  sprintCancelled_ = true;
}

void PlayerWalker::RequestSprint() {
  sprintCancelled_ = false;
  sprintActive = true;
}

void PlayerWalker::Describe(engine::Describer<PlayerWalker>& d) {
  d.Field("movementInput", &PlayerWalker::movementInput);
  d.Field("sprintActive", &PlayerWalker::sprintActive);
  d.Field("drowning", &PlayerWalker::drowning);
}

}  // namespace fps
