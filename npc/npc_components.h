#pragma once
// Registers the NPC agent and the framework's NPC-side component kinds (registry, damage, body
// parts, attack, spawner, waypoint groups), and the player-side kinds they perceive, with the
// type registry. Idempotent; the game calls it once at start-up.

namespace npc {

void RegisterNpcComponents();

}  // namespace npc
