#pragma once
// The bot's hand on the look axes: how far to push "Mouse X" and "Mouse Y" this frame to bring
// the view towards a point. A proportional push, so it settles whatever the look's sensitivity
// (within reason) and never flicks further than a hand would in one frame.

#include "platform/engine/core/transform.h"
#include "platform/engine/math/math.h"

namespace bot {

struct LookPush {
  float x = 0;          // "Mouse X": positive turns right
  float y = 0;          // "Mouse Y": positive looks up
  float yawError = 0;   // degrees still to turn, signed
  float pitchError = 0;
};

// Yaw (degrees, clockwise seen from above, 0 along +z) and pitch (degrees, up positive) of a
// direction.
float YawOf(const engine::Vec3& direction);
float PitchOf(const engine::Vec3& direction);
// The angle from `from` to `to` in (-180, 180].
float TurnBetween(float from, float to);

LookPush PushTowards(const engine::Transform& view, const engine::Vec3& point);
// Only sideways, pitch brought back to level: for walking.
LookPush PushAlong(const engine::Transform& view, const engine::Vec3& point);

}  // namespace bot
