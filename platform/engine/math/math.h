#pragma once
// The engine's math conventions on top of glm, kept in one place so every caller agrees on them.
//
// Frame: left-handed, y up, z forward, x right. Angles are degrees everywhere in this header.
// Rotations are unit quaternions; `q * v` turns the vector v by q. Composition reads right to
// left: `a * b` turns by b first, then by a.
//   - a positive yaw (about +y) turns forward (0,0,1) towards +x;
//   - a positive pitch (about +x) turns forward down, towards -y;
//   - a positive roll (about +z) turns up (0,1,0) towards -x.
//
// glm pitfalls worth knowing: `Quat(w, x, y, z)` takes w first, but `Quat{}` is the zero
// quaternion, not the identity (use kIdentity); a plain `Vec3 v;` or `Quat q;` is left
// uninitialised; write `Vec3 v{}` (zero) or give a value.

#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

// Linear RGBA, each channel nominally in [0, 1]; defaults to opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kRight{1, 0, 0};
constexpr Quat kIdentity{1, 0, 0, 0};

// ---- Scalars and interpolation -----------------------------------------------------------

// t limited to [0, 1]; NaN counts as 0 so a bad factor cannot poison what it blends.
float Clamp01(float t);

// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);  // per channel, alpha included

// Where value lies between a and b as a factor in [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

// Blends from angle a towards b the shortest way round; t clamped. The result is a + the
// clamped share of DeltaAngle(a, b), not wrapped, so it may leave [0, 360).
float LerpAngle(float a, float b, float t);

// Steps current towards target by at most maxDelta and returns target exactly once within
// reach. A negative maxDelta steps away from the target.
float MoveTowards(float current, float target, float maxDelta);
// Same along the straight line, maxDistanceDelta in world units.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
// Same for angles, the shortest way round; returns target exactly once within reach.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Signed shortest turn from current to target, in (-180, 180]; 180 stays positive.
float DeltaAngle(float current, float target);

// t - floor(t / length) * length, in [0, length) for length > 0 (rounding that lands on
// length reads as 0). A length <= 0 has no period and returns 0.
float Repeat(float t, float length);

// Critically damped approach of current to target. `velocity` is the caller's state (units per
// second), updated in place. smoothTime (s) is roughly the time to reach the target, at least
// 0.0001; deltaTime (s) is this step; maxSpeed (units per second) caps how far behind the
// target the smoothing may pull (negative counts as 0). Never passes the target: on overshoot
// it returns the target and zeroes the velocity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());
// Per component with one shared damping factor; maxSpeed caps the length of the change, and
// the target counts as passed when the step ends beyond it along the way from current.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity());

// ---- Rotations -------------------------------------------------------------------------------

// Turns roll about z first, then pitch about x, then yaw about y (yaw * pitch * roll).
Quat Euler(float pitch, float yaw, float roll);
Quat Euler(const Vec3& pitchYawRoll);
// (pitch, yaw, roll) with each in [0, 360) such that Euler() of it gives q back; pitch reads in
// [0, 90] or [270, 360). At the poles (pitch 90 or 270) yaw and roll turn about the same axis,
// so roll reads 0 and yaw carries the whole turn. q need not be normalised.
Vec3 EulerAngles(const Quat& q);

// Turn of `degrees` about `axis` (any length); a zero axis gives the identity.
Quat AngleAxis(float degrees, const Vec3& axis);

// Rotation whose forward is `forward` and whose up lies as close to `up` as it can. A zero
// forward gives the identity; when up is zero or parallel to forward, the shortest turn from
// kForward to forward is used.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

// Shortest turn carrying the direction of `from` onto the direction of `to` (lengths ignored).
// Opposite directions turn 180 degrees about an axis perpendicular to `from`; a zero vector
// gives the identity.
Quat FromToRotation(const Vec3& from, const Vec3& to);

// Spherical blend from a to b the short way round, t clamped to [0, 1]; returns a unit
// quaternion.
Quat Slerp(const Quat& a, const Quat& b, float t);

// Turns `from` towards `to` by at most maxDegrees (shortest arc); returns `to` once within reach.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Angle in [0, 180] of the turn that carries a onto b; q and -q are the same rotation.
float Angle(const Quat& a, const Quat& b);

// ---- Vectors ---------------------------------------------------------------------------------

// Unsigned angle in [0, 180] between two directions; 0 when either is zero.
float Angle(const Vec3& from, const Vec3& to);
// Angle(from, to) signed by the turn's sense about `axis`: positive when from -> to turns the
// way a positive rotation about axis does (forward -> right about up is +90).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

// v without its component along normal (any length); a zero normal leaves v unchanged.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);

// Inline: searches and sight tests take it for every agent they look at.
inline float Distance(const Vec3& a, const Vec3& b) { return glm::distance(a, b); }

// Unit vector along v; a zero vector stays zero (no NaN). Very small and very large vectors
// keep their direction.
Vec3 Normalized(const Vec3& v);

}  // namespace engine
