#pragma once
// Readies the process for the game: its component kinds and how its singletons forget
// themselves when a new runtime starts. Call before creating a runtime.

namespace game {

void RegisterGameComponents();

}  // namespace game
