#pragma once
// Registers every component kind of the framework's player side with the type registry: the
// player's own parts, the camera side's and the ones NPCs perceive. Idempotent.

namespace fps {

void RegisterFpsComponents();

}  // namespace fps
