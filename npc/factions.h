#pragma once
// Who fights whom. Every NPC has a faction number; the player belongs to none. The rules are one
// table (factions.cpp):
//
//   faction        hostile NPC factions          treats the player as an enemy
//   1 (player's)   2 and 3                       only once the player has hurt it
//   2              1 and 3                       yes
//   3              every faction except 3        yes
//   any other      none                          yes

namespace npc {

// The player's side.
inline constexpr int kPlayerFaction = 1;

// An NPC of `faction` fights NPCs of `other`.
bool IsHostileFaction(int faction, int other);
// An NPC of `faction` takes the player as an enemy; `playerAttacked` is whether the player has
// hurt it.
bool TreatsPlayerAsEnemy(int faction, bool playerAttacked);

}  // namespace npc
