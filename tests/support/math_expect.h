#pragma once
// Approximate comparisons for the engine's math types, with failure messages that show both
// values. Rotations compare by the angle between them, so q and -q are equal, and a result that
// is not a unit quaternion fails on its own.
//
//   EXPECT_VEC_NEAR(actual, expected, tolerance);        // Vec2/Vec3/Vec4/Color, per component
//   EXPECT_ROTATION_NEAR(actual, expected, degrees);     // Quat, angle between the two rotations
//   EXPECT_ANGLE_NEAR(actual, expected, degrees);        // float degrees, 350 is near -10

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/math/math.h"

namespace sf_test {

template <int N>
std::string Show(const glm::vec<N, float, glm::defaultp>& v) {
  std::ostringstream out;
  out << '(';
  for (int i = 0; i < N; ++i) out << (i ? ", " : "") << v[i];
  out << ')';
  return out.str();
}

inline std::string Show(const engine::Quat& q) {
  std::ostringstream out;
  out << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ')';
  return out.str();
}

inline std::string Show(const engine::Color& c) {
  std::ostringstream out;
  out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
  return out.str();
}

template <int N>
::testing::AssertionResult VecNear(const char* actualText, const char* expectedText, const char*,
                                   const glm::vec<N, float, glm::defaultp>& actual,
                                   const glm::vec<N, float, glm::defaultp>& expected,
                                   float tolerance) {
  for (int i = 0; i < N; ++i) {
    // Written so that a NaN component fails.
    if (!(std::abs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure()
             << actualText << " = " << Show(actual) << "\n  differs from " << expectedText << " = "
             << Show(expected) << "\n  in component " << i << " by more than " << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult VecNear(const char* actualText, const char* expectedText,
                                          const char* toleranceText, const engine::Color& actual,
                                          const engine::Color& expected, float tolerance) {
  return VecNear<4>(actualText, expectedText, toleranceText,
                    glm::vec4(actual.r, actual.g, actual.b, actual.a),
                    glm::vec4(expected.r, expected.g, expected.b, expected.a), tolerance);
}

// Computed here from first principles rather than with the engine's Angle, so a fault there
// cannot hide itself in every rotation test.
inline ::testing::AssertionResult RotationNear(const char* actualText, const char* expectedText,
                                               const char*, const engine::Quat& actual,
                                               const engine::Quat& expected, float degrees) {
  const double a[4] = {actual.w, actual.x, actual.y, actual.z};
  double b[4] = {expected.w, expected.x, expected.y, expected.z};
  double aLength = 0, bLength = 0, dot = 0;
  for (int i = 0; i < 4; ++i) {
    aLength += a[i] * a[i];
    bLength += b[i] * b[i];
    dot += a[i] * b[i];
  }
  aLength = std::sqrt(aLength);
  bLength = std::sqrt(bLength);
  if (!(std::abs(aLength - 1.0) <= 1e-4)) {
    return ::testing::AssertionFailure()
           << actualText << " = " << Show(actual) << " is not a unit quaternion (length "
           << aLength << ')';
  }
  // The 4-vectors sit at half the turn's angle; atan2 of the chord lengths keeps tiny
  // differences, which an acos of the dot product rounds away.
  const double sign = dot < 0 ? -1.0 : 1.0;
  double apart = 0, together = 0;
  for (int i = 0; i < 4; ++i) {
    const double u = a[i] / aLength, v = sign * b[i] / bLength;
    apart += (u - v) * (u - v);
    together += (u + v) * (u + v);
  }
  const double between =
      4.0 * std::atan2(std::sqrt(apart), std::sqrt(together)) * 180.0 / 3.14159265358979323846;
  if (!(between <= degrees)) {
    return ::testing::AssertionFailure()
           << actualText << " = " << Show(actual) << "\n  is " << between << " degrees from "
           << expectedText << " = " << Show(expected) << " (allowed " << degrees << ')';
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult AngleNear(const char* actualText, const char* expectedText,
                                            const char*, float actual, float expected,
                                            float degrees) {
  double apart = std::fmod(std::abs(double(actual) - double(expected)), 360.0);
  if (apart > 180.0) apart = 360.0 - apart;
  if (!(apart <= degrees)) {
    return ::testing::AssertionFailure()
           << actualText << " = " << actual << " is " << apart << " degrees from " << expectedText
           << " = " << expected << " (allowed " << degrees << ')';
  }
  return ::testing::AssertionSuccess();
}

}  // namespace sf_test

#define EXPECT_VEC_NEAR(actual, expected, tolerance) \
  EXPECT_PRED_FORMAT3(::sf_test::VecNear, actual, expected, tolerance)
#define EXPECT_ROTATION_NEAR(actual, expected, degrees) \
  EXPECT_PRED_FORMAT3(::sf_test::RotationNear, actual, expected, degrees)
#define EXPECT_ANGLE_NEAR(actual, expected, degrees) \
  EXPECT_PRED_FORMAT3(::sf_test::AngleNear, actual, expected, degrees)

// gtest prints these when an EXPECT_EQ on them fails.
namespace glm {
template <int N>
void PrintTo(const vec<N, float, defaultp>& v, std::ostream* out) {
  *out << ::sf_test::Show(v);
}
inline void PrintTo(const quat& q, std::ostream* out) { *out << ::sf_test::Show(q); }
}  // namespace glm

namespace engine {
inline void PrintTo(const Color& c, std::ostream* out) { *out << ::sf_test::Show(c); }
}  // namespace engine
