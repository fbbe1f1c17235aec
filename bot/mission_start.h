#pragma once
// What either bot knows of a mission's start and its figures: where a figure is aimed at, how
// long the layout takes to come alive, and who stands beside the player then (its side).

#include <vector>

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace bot {

// Where a figure is aimed at or looked at: chest height above its feet.
inline constexpr float kChestHeight = 1.2f;
// The level's layout and its allies come alive on the first frames of the mission.
inline constexpr float kLookAroundSeconds = 0.5f;
// Allies are the figures standing this close when the mission starts; each gets at most this
// long to be looked at and ordered to follow.
inline constexpr float kAllyReach = 8.0f;
inline constexpr float kSecondsPerAlly = 3.0f;

// Distance on the ground, ignoring height.
float Flat(const engine::Vec3& a, const engine::Vec3& b);

// Every walking figure but the enemies within kAllyReach of `at`, nearest first (equals in
// scene order).
std::vector<engine::SceneObject*> FiguresBeside(engine::Runtime& runtime, const engine::Vec3& at);

}  // namespace bot
