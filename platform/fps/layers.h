#pragma once
// The project's physics layer plan: which layer each kind of body sits on, and the masks the
// framework's rays use. One table, so the player's use ray, the NPCs' sight and attacks and the
// scene files agree on what a layer number means.
//
// It lives with the player's side of the framework because the player's use ray and move order
// read it too, and platform/ never reaches into the game's folders; the NPC side includes it
// from here.

#include "platform/engine/physics/physics_types.h"

namespace fps::layers {

// The engine's default layer: the level's ground, walls and props. The move order's ray takes
// a hit here as a spot on the ground.
inline constexpr int kLevelGeometry = 0;
// The player's body capsule.
inline constexpr int kPlayerBody = 10;
// The collider on the player's lean point, which sticks out round a corner while leaning.
inline constexpr int kPlayerLean = 11;
// NPC bodies: the use ray recognises an NPC by a collider on this layer.
inline constexpr int kNpcBody = 13;
// The enemy soldiers' bodies.
inline constexpr int kSoldierBody = 20;

// What an NPC's sight ray and its attacks test: level geometry (which blocks the view), the
// player's body and lean collider, NPC bodies and enemy soldiers.
inline constexpr engine::LayerMask kNpcSightMask = engine::LayerBit(kLevelGeometry) | engine::LayerBit(kPlayerBody) |
                                                   engine::LayerBit(kPlayerLean) | engine::LayerBit(kNpcBody) |
                                                   engine::LayerBit(kSoldierBody);

}  // namespace fps::layers
