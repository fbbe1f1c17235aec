#pragma once
// Registers the enemy soldier component kinds with the type registry.

namespace soldiers {

void RegisterSoldierComponents();

}  // namespace soldiers
