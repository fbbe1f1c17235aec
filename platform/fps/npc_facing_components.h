#pragma once
// Registers the player-side component kinds that NPCs perceive (the walker's stance, the weapon
// set and its weapons) with the type registry. Idempotent.

namespace fps {

void RegisterNpcFacingComponents();

}  // namespace fps
