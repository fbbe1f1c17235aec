#pragma once
// Registers the player-side component kinds of the framework with the type registry.

namespace fps {

void RegisterFpsComponents();

}  // namespace fps
