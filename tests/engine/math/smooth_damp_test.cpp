#include <limits>

#include <gtest/gtest.h>

#include "platform/engine/math/math.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// One 50 Hz step with a smooth time of 0.3 s, worked out by hand:
//   omega = 2 / 0.3 = 6.6667, x = omega * 0.02 = 0.13333,
//   k = 1 / (1 + x + 0.48 x^2 + 0.235 x^3) = 1 / 1.1424237 = 0.8753320.
constexpr float kSmoothTime = 0.3f;
constexpr float kStep = 0.02f;

struct DampCase {
  const char* name;
  float current, target, velocity, maxSpeed;
  float expectedResult, expectedVelocity;
};

TEST(SmoothDamp, OneStepMatchesTheHandWorkedValues) {
  const DampCase cases[] = {
      // change = -10, temp = -1.33333, velocity = 8.88889 k, result = 10 - 11.33333 k
      {"from rest", 0, 10, 0, kUnlimited, 0.0795709f, 7.7807287f},
      // change = 3, temp = (-3 + 20) * 0.02 = 0.34, velocity = (-3 - 2.26667) k
      {"moving already", 5, 2, -3, kUnlimited, 4.9236088f, -4.6100817f},
      // change limited to -1 * 0.3: temp = -0.04, velocity = 0.26667 k
      {"speed cap", 0, 10, 0, 1, 0.0023871f, 0.2334219f},
      // change = 0: the value keeps its own momentum, the same either way
      {"on target, moving up", 0, 0, 5, kUnlimited, 0.0875332f, 3.7931052f},
      {"on target, moving down", 0, 0, -5, kUnlimited, -0.0875332f, -3.7931052f},
  };
  for (const DampCase& c : cases) {
    SCOPED_TRACE(c.name);
    float velocity = c.velocity;
    const float result = SmoothDamp(c.current, c.target, velocity, kSmoothTime, kStep, c.maxSpeed);
    EXPECT_NEAR(result, c.expectedResult, 2e-6f);
    EXPECT_NEAR(velocity, c.expectedVelocity, 2e-5f);
  }
}

TEST(SmoothDamp, StopsOnTheTargetInsteadOfPassingIt) {
  // Unchecked, the step would land on 1.7586 with velocity 76.64.
  float velocity = 100;
  EXPECT_EQ(SmoothDamp(0, 1, velocity, kSmoothTime, kStep), 1.0f);
  EXPECT_EQ(velocity, 0.0f);

  // The same from above.
  velocity = -100;
  EXPECT_EQ(SmoothDamp(1, 0, velocity, kSmoothTime, kStep), 0.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDamp, ApproachesFromRestWithoutOvershootAndSettles) {
  float value = 0, velocity = 0, previous = 0;
  for (int frame = 0; frame < 100; ++frame) {  // two seconds at 50 Hz
    value = SmoothDamp(value, 10, velocity, kSmoothTime, kStep);
    ASSERT_GE(value, previous) << "frame " << frame;
    ASSERT_LE(value, 10.0f) << "frame " << frame;
    previous = value;
  }
  // Critically damped: the gap left after t seconds is (1 + omega t) e^(-omega t) of the start,
  // about 2.4e-5 of 10 after two seconds.
  EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(SmoothDamp, ZeroSmoothTimeUsesTheSmallestSmoothTime) {
  // s = 0.0001: omega = 20000, x = 400, k = 1 / 15117201 = 6.6150e-8; change = -10,
  // temp = -4000, velocity = 8e7 k, result = 10 - 4010 k.
  float velocity = 0;
  const float result = SmoothDamp(0, 10, velocity, 0, kStep);
  EXPECT_NEAR(result, 9.9997347f, 3e-6f);
  EXPECT_NEAR(velocity, 5.2919849f, 1e-4f);
}

TEST(SmoothDampVector, OneStepRunsEachComponentWithTheSharedFactor) {
  Vec3 velocity(0.5f, 0, -1);
  const Vec3 result = SmoothDamp(Vec3(1, 2, 3), Vec3(4, -2, 3), velocity, kSmoothTime, kStep);
  EXPECT_VEC_NEAR(result, Vec3(1.0326246f, 1.9681716f, 2.9824934f), 2e-6f);
  EXPECT_VEC_NEAR(velocity, Vec3(2.7135291f, -3.1122915f, -0.7586210f), 2e-5f);
}

TEST(SmoothDampVector, SpeedCapLimitsTheLengthOfTheChange) {
  // The gap (30, 40, 0) is 50 long; the cap 10 * 0.3 = 3 keeps its direction: (1.8, 2.4, 0).
  Vec3 velocity(0);
  const Vec3 result = SmoothDamp(Vec3(0), Vec3(30, 40, 0), velocity, kSmoothTime, kStep, 10);
  EXPECT_VEC_NEAR(result, Vec3(0.0143228f, 0.0190970f, 0), 1e-6f);
  EXPECT_VEC_NEAR(velocity, Vec3(1.4005312f, 1.8673749f, 0), 1e-5f);
}

TEST(SmoothDampVector, StopsOnlyWhenTheStepEndsBeyondTheTargetAlongTheWay) {
  // y alone runs past its target (3.51 > 1) but the step as a whole is still short of it.
  Vec3 velocity(0, 200, 0);
  Vec3 result = SmoothDamp(Vec3(0), Vec3(10, 1, 0), velocity, kSmoothTime, kStep);
  EXPECT_VEC_NEAR(result, Vec3(0.0795709f, 3.5092850f, 0), 1e-5f);
  EXPECT_VEC_NEAR(velocity, Vec3(7.7807287f, 152.5022823f, 0), 1e-3f);

  // Rushing along the way: lands beyond, so it stops on the target.
  velocity = Vec3(1000, 0, 0);
  result = SmoothDamp(Vec3(0), Vec3(10, 1, 0), velocity, kSmoothTime, kStep);
  EXPECT_EQ(result, Vec3(10, 1, 0));
  EXPECT_EQ(velocity, Vec3(0));
}

}  // namespace
}  // namespace engine
