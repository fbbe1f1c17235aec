/*
 * Checks the scalar, vector, colour and angle helpers that blend between two values or step
 * towards one. Most tests walk a table of inputs and expected results, with a trace naming the
 * failing call. Two rules recur: blend factors are clamped to 0..1, and angles take the shorter
 * way round. Exact equality is used where a result must land on its target, and tolerances where
 * rounding is expected.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/engine/math/math.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

// As a blend factor NaN must act like 0, so Lerp(0, 10, NaN) gives 0 rather than spreading the
// NaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The InverseLerp table reuses this with t holding the value to locate and expected the factor.
struct LerpCase {
  float a, b, t, expected;
};

TEST(Lerp, BlendsWithTheFactorClampedToZeroOne) {
  const LerpCase cases[] = {
      {0, 10, 0.25f, 2.5f}, {10, 0, 0.5f, 5},  {-4, 4, 0.75f, 2}, {0, 10, -1, 0},
      {0, 10, 2, 10},       {3, 3, 0.5f, 3},   {0, 10, kNaN, 0},
  };
  for (const LerpCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Lerp(" << c.a << ", " << c.b << ", " << c.t << ")");
    EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.t), c.expected);
  }
}

TEST(Lerp, VectorsAndColoursBlendEveryComponentWithTheSameClampedFactor) {
  EXPECT_VEC_NEAR(Lerp(Vec3(0, 2, -4), Vec3(4, 2, 4), 0.25f), Vec3(1, 2, -2), 1e-6f);
  EXPECT_VEC_NEAR(Lerp(Vec3(0, 2, -4), Vec3(4, 2, 4), 3.0f), Vec3(4, 2, 4), 1e-6f);
  EXPECT_VEC_NEAR(Lerp(Vec3(0, 2, -4), Vec3(4, 2, 4), -3.0f), Vec3(0, 2, -4), 1e-6f);

  const Color clear{1, 0, 0, 0};
  const Color blue{0, 0, 1, 1};
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_VEC_NEAR(Lerp(clear, blue, 0.5f), (Color{0.5f, 0, 0.5f, 0.5f}), 1e-6f);
  EXPECT_EQ(Lerp(clear, blue, 7.0f), blue);
  EXPECT_EQ(Color{}, (Color{1, 1, 1, 1}));  // opaque white unless told otherwise
}

// A descending range works too: 2.5 between 10 and 0 is (2.5 - 10) / (0 - 10) = 0.75. With both
// ends at 4 that division would be 0 / 0, so the answer is fixed at 0.
TEST(InverseLerp, GivesTheClampedFactorAndZeroForAnEmptyRange) {
  const LerpCase cases[] = {
      // a, b, value, expected factor
      {0, 10, 2.5f, 0.25f}, {10, 0, 2.5f, 0.75f}, {0, 10, -5, 0}, {0, 10, 50, 1}, {4, 4, 4, 0},
  };
  for (const LerpCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "InverseLerp(" << c.a << ", " << c.b << ", " << c.t << ")");
    EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.t), c.expected);
  }
}

// The Repeat table reuses this with from as the value and to as the length.
struct AngleCase {
  float from, to, expected;
};

// Results lie above -180 and up to 180, so a half turn reads +180 from either side. Whole turns
// drop out: -725 to 5 is 730, less 720, which leaves 10.
TEST(DeltaAngle, IsTheShortestSignedTurnWithHalfTurnsPositive) {
  const AngleCase cases[] = {
      {0, 90, 90},   {90, 0, -90},  {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
      {180, 0, 180}, {0, -180, 180}, {0, 540, 180}, {720, 0, 0},    {0, 181, -179},
      {-725, 5, 10},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "DeltaAngle(" << c.from << ", " << c.to << ")");
    EXPECT_NEAR(DeltaAngle(c.from, c.to), c.expected, 1e-4f);
  }
}

TEST(Repeat, WrapsIntoZeroToLength) {
  const AngleCase cases[] = {
      // t, length, expected
      {370, 360, 10}, {-10, 360, 350}, {720, 360, 0}, {5, 2.5f, 0}, {-0.5f, 2, 1.5f},
      {-1e-9f, 360, 0},  // rounds up to the length itself, which is the same place as 0
      {3, 0, 0},         // no period to wrap into
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Repeat(" << c.from << ", " << c.to << ")");
    const float wrapped = Repeat(c.from, c.to);
    EXPECT_NEAR(wrapped, c.expected, 1e-4f);
    // The length itself is excluded from the result; a zero length has no such bound, as its
    // result is 0.
    if (c.to > 0) {
      EXPECT_LT(wrapped, c.to);
    }
  }
}

struct LerpAngleCase {
  float a, b, t, expected;
};

// From 170 to -170 is a turn of +20, so a quarter of it gives 175. From 0 to 270 the short way is
// -90, and half of that is -45.
TEST(LerpAngle, BlendsTheShortWayRound) {
  const LerpAngleCase cases[] = {
      {350, 10, 0.5f, 0}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45},
      {0, 90, 2, 90},     {0, 90, -1, 0},     {170, -170, 0.25f, 175},
  };
  for (const LerpAngleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "LerpAngle(" << c.a << ", " << c.b << ", " << c.t << ")");
    // Compared as angles because halfway from 350 to 10 may come out as 360 or 0, the same
    // direction.
    EXPECT_ANGLE_NEAR(LerpAngle(c.a, c.b, c.t), c.expected, 1e-4f);
  }
}

struct MoveCase {
  float current, target, maxDelta, expected;
};

// The limit is a size without direction: 10 towards 0 by 3 gives 7. A limit of 0 stays put.
TEST(MoveTowards, StepsByAtMostTheLimitAndLandsOnTheTarget) {
  const MoveCase cases[] = {
      {0, 10, 3, 3}, {10, 0, 3, 7}, {0, 10, 20, 10}, {0, 10, 10, 10}, {5, 5, 1, 5}, {2, 10, 0, 2},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "MoveTowards(" << c.current << ", " << c.target << ", "
                                    << c.maxDelta << ")");
    EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

TEST(MoveTowards, RepeatedStepsArriveExactlyAndStay) {
  float value = 0.0f;
  // After 0.3, 0.6 and 0.9 the remaining gap is under 0.3, so the fourth step must return the
  // target itself, and the later ones must not drift off it.
  for (int frame = 0; frame < 10; ++frame) value = MoveTowards(value, 1.0f, 0.3f);
  EXPECT_EQ(value, 1.0f);

  Vec3 position(0.0f);
  const Vec3 goal(0.3f, -1.7f, 2.9f);
  // The goal is about 3.375 away, so 26 steps of 0.13 reach it and the rest check that it stays.
  for (int frame = 0; frame < 40; ++frame) position = MoveTowards(position, goal, 0.13f);
  EXPECT_EQ(position, goal);
}

TEST(MoveTowards, VectorsMoveAlongTheStraightLine) {
  // The limit applies to the length of the move, not to each component: (3,4,0) is 5 long, so one
  // unit is a fifth of it.
  EXPECT_VEC_NEAR(MoveTowards(Vec3(0), Vec3(3, 4, 0), 1), Vec3(0.6f, 0.8f, 0), 1e-6f);
  EXPECT_VEC_NEAR(MoveTowards(Vec3(1, 1, 1), Vec3(1, 1, -9), 2.5f), Vec3(1, 1, -1.5f), 1e-6f);
  EXPECT_EQ(MoveTowards(Vec3(0), Vec3(3, 4, 0), 5), Vec3(3, 4, 0));
  EXPECT_EQ(MoveTowards(Vec3(2, 2, 2), Vec3(2, 2, 2), 0), Vec3(2, 2, 2));  // no NaN when there
}

// Results are not wrapped: 0 towards 190 goes the short way, -170, and one step reads -10, not
// 350. Once within the limit the target comes back as given, so 350 to 10 by 30 yields 10, not
// 370.
TEST(MoveTowardsAngle, TurnsTheShortWayAndLandsOnTheTarget) {
  const MoveCase cases[] = {
      {350, 10, 5, 355}, {10, 350, 5, 5},  {350, 10, 30, 10},
      {0, 180, 10, 10},  {0, 190, 10, -10}, {90, 90, 1, 90},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "MoveTowardsAngle(" << c.current << ", " << c.target
                                    << ", " << c.maxDelta << ")");
    EXPECT_FLOAT_EQ(MoveTowardsAngle(c.current, c.target, c.maxDelta), c.expected);
  }
}

}  // namespace
}  // namespace engine
