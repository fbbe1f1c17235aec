/*
 * Checks the engine's vector helpers against fixed expected values: angles in degrees, distance,
 * projection onto a plane and normalisation. Most tests push a table of cases through one
 * function, with zero vectors and extreme lengths beside ordinary input.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/engine/math/math.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

struct PairCase {
  Vec3 a, b;
  float expected;
};

TEST(VectorAngle, IsUnsignedDegreesAndZeroForAZeroVector) {
  // The fourth case has a dot product of 3 and lengths 3 and 2, so a cosine of 0.5 and an angle of
  // 60.
  const PairCase cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90},
      {{1, 0, 0}, {-2, 0, 0}, 180},
      {{1, 0, 0}, {1, 1, 0}, 45},
      {{0, 3, 0}, {0, 1, 1.7320508f}, 60},
      {{5, 5, 5}, {1, 1, 1}, 0},
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057296f},  // where an acos of the dot product reads 0
      {{0, 0, 0}, {1, 0, 0}, 0},
      {{1, 0, 0}, {0, 0, 0}, 0},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Angle(" << sf_test::Show(c.a) << ", " << sf_test::Show(c.b)
                                    << ")");
    // The tolerance has to stay far below 0.0057296, or a result of 0 would pass the nearly
    // parallel case.
    EXPECT_NEAR(Angle(c.a, c.b), c.expected, 1e-5f);
  }
}

TEST(SignedAngle, IsPositiveForTheTurnAPositiveRotationMakes) {
  EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90, 1e-5f);  // positive yaw
  EXPECT_NEAR(SignedAngle(kForward, -kRight, kUp), -90, 1e-5f);
  EXPECT_NEAR(SignedAngle(kForward, Vec3(0, -1, 1), kRight), 45, 1e-5f);  // positive pitch
  // Negating the axis flips the sign: the same turn about kUp would read 45.
  EXPECT_NEAR(SignedAngle(kForward, Vec3(1, 0, 1), -kUp), -45, 1e-5f);
  // Agrees with the rotation it describes.
  const Vec3 turned = AngleAxis(-70, kUp) * kForward;
  EXPECT_NEAR(SignedAngle(kForward, turned, kUp), -70, 1e-4f);
}

TEST(Distance, IsTheStraightLineLength) {
  const PairCase cases[] = {
      {{0, 0, 0}, {3, 4, 0}, 5},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{-1, -1, -1}, {1, 1, 1}, 3.4641016f},
  };
  for (const PairCase& c : cases) EXPECT_FLOAT_EQ(Distance(c.a, c.b), c.expected);
}

TEST(ProjectOnPlane, DropsTheComponentAlongTheNormal) {
  struct Case {
    Vec3 v, normal, expected;
  };
  // In the third case v.n and n.n are both 2, so one whole normal comes off (2, 0, 0) and leaves
  // (1, -1, 0).
  const Case cases[] = {
      {{1, 2, 3}, {0, 1, 0}, {1, 0, 3}},
      {{1, 2, 3}, {0, -5, 0}, {1, 0, 3}},  // the normal's length and sense do not matter
      {{2, 0, 0}, {1, 1, 0}, {1, -1, 0}},
      {{1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ProjectOnPlane(" << sf_test::Show(c.v) << ", "
                                    << sf_test::Show(c.normal) << ")");
    EXPECT_VEC_NEAR(ProjectOnPlane(c.v, c.normal), c.expected, 1e-6f);
  }
}

TEST(Normalized, GivesAUnitVectorAndKeepsZeroAtZero) {
  struct Case {
    Vec3 v, expected;
  };
  // A length taken from a plain float sum of squares would fail the last two cases: 1e-60 rounds
  // to 0 and 2.5e61 to infinity.
  const Case cases[] = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{0, -7, 0}, {0, -1, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1e-30f, 0, 0}, {1, 0, 0}},          // its squared length underflows float
      {{3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}},  // its squared length overflows float
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Normalized(" << sf_test::Show(c.v) << ")");
    EXPECT_VEC_NEAR(Normalized(c.v), c.expected, 1e-6f);
  }
}

}  // namespace
}  // namespace engine
