#include "platform/engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Rotation work runs in double: the inputs are float, but reading angles back near the poles
// and composing turns stays accurate to float precision only when the steps in between are
// finer than float.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// How close to a pole (cosine of pitch) a rotation reads as exactly at it. Float quaternions
// carry about 1e-7 of noise; below this the split between yaw and roll is that noise alone.
constexpr double kPoleCosine = 2e-6;

// Degrees in [0, 360) as float; a value that rounds up to 360 reads 0, and -0 reads 0.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0) wrapped += 360.0;
  float result = static_cast<float>(wrapped);
  if (result >= 360.0f) result = 0.0f;
  return result + 0.0f;
}

glm::dquat HalfTurn(double degrees, const glm::dvec3& unitAxis) {
  // Reduce first so large inputs (yaw 3600 after many turns) keep their precision.
  const double half = std::remainder(degrees, 360.0) * kDegToRad * 0.5;
  return glm::dquat(std::cos(half), unitAxis * std::sin(half));
}

Quat ToFloat(const glm::dquat& q) {
  const glm::dquat unit = glm::normalize(q);
  return Quat(static_cast<float>(unit.w), static_cast<float>(unit.x), static_cast<float>(unit.y),
              static_cast<float>(unit.z));
}

glm::dquat ToDouble(const Quat& q) { return glm::dquat(q.w, q.x, q.y, q.z); }

glm::dvec3 ToDouble(const Vec3& v) { return glm::dvec3(v); }

// Unit vector along v in double, or zero. Scaling by the largest component first keeps tiny and
// huge vectors from underflowing or overflowing in the squared length.
glm::dvec3 UnitOrZero(const glm::dvec3& v) {
  const double largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
  if (!(largest > 0) || !std::isfinite(largest)) return glm::dvec3(0);
  const glm::dvec3 scaled = v / largest;
  return scaled / glm::length(scaled);
}

// Any unit vector perpendicular to a unit vector.
glm::dvec3 AnyPerpendicular(const glm::dvec3& unit) {
  const glm::dvec3 other = std::abs(unit.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  return glm::normalize(glm::cross(unit, other));
}

// Shortest turn between two unit vectors.
glm::dquat FromToUnit(const glm::dvec3& from, const glm::dvec3& to) {
  const double cosine = glm::dot(from, to);
  if (cosine < -1.0 + 1e-12) return glm::dquat(0.0, AnyPerpendicular(from));
  // The half-way quaternion: (1 + cos, from x to) has half the angle of from -> to.
  return glm::normalize(glm::dquat(1.0 + cosine, glm::cross(from, to)));
}

// Angle in radians of the turn a unit (or scaled) quaternion stands for, in [0, pi].
double TurnRadians(const glm::dquat& q) {
  const double sine = glm::length(glm::dvec3(q.x, q.y, q.z));
  return 2.0 * std::atan2(sine, std::abs(q.w));
}

// Shortest-arc spherical blend of two unit quaternions for t in [0, 1].
glm::dquat SlerpUnit(const glm::dquat& a, glm::dquat b, double t) {
  double cosine = glm::dot(a, b);
  if (cosine < 0) {  // q and -q are one rotation; go the short way.
    b = -b;
    cosine = -cosine;
  }
  const double theta = std::acos(std::min(cosine, 1.0));
  const double sine = std::sin(theta);
  if (sine < 1e-9) return glm::normalize(a + (b - a) * t);  // nearly equal: a line is exact enough
  const double wa = std::sin((1.0 - t) * theta) / sine;
  const double wb = std::sin(t * theta) / sine;
  return glm::normalize(a * wa + b * wb);
}

}  // namespace

// ---- Scalars and interpolation -----------------------------------------------------------

float Clamp01(float t) {
  if (!(t > 0.0f)) return 0.0f;
  return t < 1.0f ? t : 1.0f;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Color Lerp(const Color& a, const Color& b, float t) {
  const float k = Clamp01(t);
  return Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
               a.a + (b.a - a.a) * k};
}

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  const float gap = target - current;
  if (std::abs(gap) <= maxDelta) return target;
  return current + (gap > 0 ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
  const Vec3 gap = target - current;
  const float distance = glm::length(gap);
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + gap * (maxDistanceDelta / distance);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float turn = DeltaAngle(current, target);
  if (std::abs(turn) <= maxDelta) return target;
  return current + (turn > 0 ? maxDelta : -maxDelta);
}

float DeltaAngle(float current, float target) {
  float turn = Repeat(target - current, 360.0f);
  if (turn > 180.0f) turn -= 360.0f;
  return turn;
}

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  const float result = t - std::floor(t / length) * length;
  if (result < 0.0f || result >= length) return 0.0f;  // only rounding lands here
  return result;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // 1. Spring constants for this step.
  const float s = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / s;
  const float x = omega * deltaTime;
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  // 2. How far from the target, no further than the speed cap allows.
  const float maxChange = std::max(0.0f, maxSpeed * s);  // a negative cap would be no range at all
  const float change = std::clamp(current - target, -maxChange, maxChange);

  // 3. Advance the velocity and the value.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * k;
  float result = (current - change) + (change + temp) * k;

  // 4. Never pass the target: stop on it.
  if ((target - current) * (result - target) > 0.0f) {
    result = target;
    velocity = 0.0f;
  }
  return result;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed) {
  // 1. Spring constants for this step, one k for all three components.
  const float s = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / s;
  const float x = omega * deltaTime;
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  // 2. How far from the target; the cap is on the length, so a diagonal is no faster.
  Vec3 change = current - target;
  const float maxChange = std::max(0.0f, maxSpeed * s);
  const float distance = glm::length(change);
  if (distance > maxChange) change *= maxChange / distance;

  // 3. Advance the velocity and the value.
  const Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * k;
  Vec3 result = (current - change) + (change + temp) * k;

  // 4. Never pass the target along the way from current.
  if (glm::dot(target - current, result - target) > 0.0f) {
    result = target;
    velocity = Vec3(0.0f);
  }
  return result;
}

// ---- Rotations -------------------------------------------------------------------------------

Quat Euler(float pitch, float yaw, float roll) {
  const glm::dquat yawTurn = HalfTurn(yaw, glm::dvec3(0, 1, 0));
  const glm::dquat pitchTurn = HalfTurn(pitch, glm::dvec3(1, 0, 0));
  const glm::dquat rollTurn = HalfTurn(roll, glm::dvec3(0, 0, 1));
  return ToFloat(yawTurn * pitchTurn * rollTurn);
}

Quat Euler(const Vec3& pitchYawRoll) { return Euler(pitchYawRoll.x, pitchYawRoll.y, pitchYawRoll.z); }

Vec3 EulerAngles(const Quat& q) {
  const double norm = glm::length(ToDouble(q));
  if (!(norm > 0) || !std::isfinite(norm)) return Vec3(0.0f);
  const glm::dquat u = ToDouble(q) / norm;

  // The matrix of yaw * pitch * roll, entry (row, column):
  //   m12 = -sin(pitch), (m10, m11) = cos(pitch) * (sin(roll), cos(roll)),
  //   (m02, m22) = cos(pitch) * (sin(yaw), cos(yaw)).
  const double m00 = 1 - 2 * (u.y * u.y + u.z * u.z);
  const double m02 = 2 * (u.x * u.z + u.w * u.y);
  const double m10 = 2 * (u.x * u.y + u.w * u.z);
  const double m11 = 1 - 2 * (u.x * u.x + u.z * u.z);
  const double m12 = 2 * (u.y * u.z - u.w * u.x);
  const double m20 = 2 * (u.x * u.z - u.w * u.y);
  const double m22 = 1 - 2 * (u.x * u.x + u.y * u.y);

  const double cosPitch = std::hypot(m10, m11);
  double pitch, yaw, roll;
  if (cosPitch < kPoleCosine) {
    // Looking straight down or up: yaw and roll share the vertical axis; give it all to yaw.
    pitch = m12 < 0 ? 90.0 : -90.0;
    yaw = std::atan2(-m20, m00) * kRadToDeg;
    roll = 0.0;
  } else {
    pitch = std::atan2(-m12, cosPitch) * kRadToDeg;
    yaw = std::atan2(m02, m22) * kRadToDeg;
    roll = std::atan2(m10, m11) * kRadToDeg;
  }
  return Vec3(WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const glm::dvec3 unit = UnitOrZero(ToDouble(axis));
  if (unit == glm::dvec3(0)) return kIdentity;
  return ToFloat(HalfTurn(degrees, unit));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const glm::dvec3 z = UnitOrZero(ToDouble(forward));
  if (z == glm::dvec3(0)) return kIdentity;
  const glm::dvec3 side = glm::cross(UnitOrZero(ToDouble(up)), z);
  if (glm::length(side) < 1e-6) {
    // No usable up: turn the plain forward onto the wanted one.
    return ToFloat(FromToUnit(glm::dvec3(0, 0, 1), z));
  }
  const glm::dvec3 x = glm::normalize(side);
  const glm::dvec3 y = glm::cross(z, x);
  // Columns are where right, up and forward end up.
  return ToFloat(glm::quat_cast(glm::dmat3(x, y, z)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  const glm::dvec3 a = UnitOrZero(ToDouble(from));
  const glm::dvec3 b = UnitOrZero(ToDouble(to));
  if (a == glm::dvec3(0) || b == glm::dvec3(0)) return kIdentity;
  return ToFloat(FromToUnit(a, b));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return ToFloat(SlerpUnit(glm::normalize(ToDouble(a)), glm::normalize(ToDouble(b)), Clamp01(t)));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= maxDegrees) return to;
  return Slerp(from, to, maxDegrees / angle);
}

float Angle(const Quat& a, const Quat& b) {
  const glm::dquat relative = glm::conjugate(ToDouble(a)) * ToDouble(b);
  return static_cast<float>(TurnRadians(relative) * kRadToDeg);
}

// ---- Vectors ---------------------------------------------------------------------------------

float Angle(const Vec3& from, const Vec3& to) {
  const glm::dvec3 a = UnitOrZero(ToDouble(from));
  const glm::dvec3 b = UnitOrZero(ToDouble(to));
  // atan2 of sine and cosine stays exact for tiny and near-opposite angles, where acos does not.
  return static_cast<float>(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * kRadToDeg);
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float angle = Angle(from, to);
  return glm::dot(ToDouble(axis), glm::cross(ToDouble(from), ToDouble(to))) < 0 ? -angle : angle;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  const glm::dvec3 n = UnitOrZero(ToDouble(normal));
  const glm::dvec3 p = ToDouble(v);
  return Vec3(p - n * glm::dot(p, n));
}

Vec3 Normalized(const Vec3& v) { return Vec3(UnitOrZero(ToDouble(v))); }

}  // namespace engine
