#include "bot/look_control.h"

#include <algorithm>
#include <cmath>

namespace bot {
namespace {
// Fraction of the error pushed per frame at the look's default 2 degrees per unit, and the
// largest push in one frame.
constexpr float kPushPerDegree = 0.25f;
constexpr float kMaxPush = 15.0f;

float Push(float errorDegrees) { return std::clamp(errorDegrees * kPushPerDegree, -kMaxPush, kMaxPush); }
}  // namespace

float YawOf(const engine::Vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

float PitchOf(const engine::Vec3& direction) {
  return glm::degrees(std::atan2(direction.y, std::hypot(direction.x, direction.z)));
}

float TurnBetween(float from, float to) {
  float turn = std::fmod(to - from, 360.0f);
  if (turn > 180) turn -= 360;
  if (turn <= -180) turn += 360;
  return turn;
}

namespace {
// The push that turns the view's yaw towards `point` and its pitch to `pitch` degrees.
LookPush PushToYawAndPitch(const engine::Transform& view, const engine::Vec3& point, float pitch) {
  const engine::Vec3 facing = view.forward();
  LookPush push;
  push.yawError = TurnBetween(YawOf(facing), YawOf(point - view.position()));
  push.pitchError = pitch - PitchOf(facing);
  push.x = Push(push.yawError);
  push.y = Push(push.pitchError);
  return push;
}
}  // namespace

LookPush PushTowards(const engine::Transform& view, const engine::Vec3& point) {
  return PushToYawAndPitch(view, point, PitchOf(point - view.position()));
}

LookPush PushAlong(const engine::Transform& view, const engine::Vec3& point) {
  return PushToYawAndPitch(view, point, 0);
}

}  // namespace bot
