#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/engine/math/math.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

constexpr float kHalfRoot3 = 0.8660254f;  // cos 30
constexpr float kHalfRoot2 = 0.7071068f;  // cos 45

struct TurnCase {
  Vec3 pitchYawRoll;
  Vec3 input;
  Vec3 expected;
};

TEST(Euler, TurnsVectorsTheWayTheFrameSays) {
  const TurnCase cases[] = {
      // Single axes: yaw right, pitch down, roll up towards -x.
      {{0, 90, 0}, kForward, {1, 0, 0}},
      {{0, -90, 0}, kForward, {-1, 0, 0}},
      {{90, 0, 0}, kForward, {0, -1, 0}},
      {{-90, 0, 0}, kForward, {0, 1, 0}},
      {{0, 0, 90}, kUp, {-1, 0, 0}},
      {{0, 0, 90}, kRight, {0, 1, 0}},
      {{30, 0, 0}, kForward, {0, -0.5f, kHalfRoot3}},
      {{0, 450, 0}, kForward, {1, 0, 0}},
      // Order: pitch 30 first gives (0, -0.5, 0.866), then yaw 90 carries z onto x.
      // (Yaw first would give (1, 0, 0), which pitch leaves alone.)
      {{30, 90, 0}, kForward, {kHalfRoot3, -0.5f, 0}},
      // Roll first sends up to -x, then yaw 90 carries -x onto +z.
      {{0, 90, 90}, kUp, {0, 0, 1}},
      // Roll first sends up to -x, which pitch leaves alone. (Pitch first would give +z.)
      {{90, 0, 90}, kUp, {-1, 0, 0}},
      // All three: roll 90 leaves forward, pitch 45 dips it, yaw 180 turns it round.
      {{45, 180, 90}, kForward, {0, -kHalfRoot2, -kHalfRoot2}},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Euler" << sf_test::Show(c.pitchYawRoll) << " * "
                                    << sf_test::Show(c.input));
    const Quat q = Euler(c.pitchYawRoll);
    EXPECT_VEC_NEAR(q * c.input, c.expected, 1e-6f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
  }
}

TEST(Euler, ScalarAndVectorFormsAgreeAndComposeAsYawPitchRoll) {
  EXPECT_ROTATION_NEAR(Euler(10, 20, 30), Euler(Vec3(10, 20, 30)), 1e-5f);
  EXPECT_ROTATION_NEAR(Euler(10, 20, 30),
                       AngleAxis(20, kUp) * AngleAxis(10, kRight) * AngleAxis(30, kForward), 1e-4f);
  EXPECT_ROTATION_NEAR(Euler(0, 0, 0), kIdentity, 1e-6f);
}

TEST(EulerAngles, ReadsBackInZeroTo360) {
  struct Case {
    Vec3 built, expected;
  };
  const Case cases[] = {
      {{-10, -90, 0}, {350, 270, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 180, 0}, {0, 180, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-45, 170, -120}, {315, 170, 240}},
      {{89, 359, 1}, {89, 359, 1}},
      {{0, 720.5f, -360}, {0, 0.5f, 0}},
      // Just below zero reads 360 in float, which is the same place as 0.
      {{-1e-6f, -1e-6f, -1e-6f}, {0, 0, 0}},
      // Pitch past the vertical reads as the same rotation seen the other way up.
      {{120, 0, 0}, {60, 180, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "EulerAngles(Euler" << sf_test::Show(c.built) << ")");
    const Vec3 read = EulerAngles(Euler(c.built));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(read[i], 0.0f);
      EXPECT_LT(read[i], 360.0f);
      EXPECT_ANGLE_NEAR(read[i], c.expected[i], 1e-3f);
    }
  }
}

TEST(EulerAngles, RoundTripsEulerAcrossThePitchRange) {
  for (float pitch = -89.5f; pitch < 90; pitch += 8.5f) {
    for (float yaw = -180; yaw <= 360; yaw += 37) {
      for (float roll = -180; roll <= 180; roll += 41) {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch << " yaw " << yaw << " roll " << roll);
        const Quat q = Euler(pitch, yaw, roll);
        const Vec3 read = EulerAngles(q);
        EXPECT_ANGLE_NEAR(read.x, pitch, 1e-3f);
        EXPECT_ANGLE_NEAR(read.y, yaw, 2e-3f);
        EXPECT_ANGLE_NEAR(read.z, roll, 2e-3f);
      }
    }
  }
}

TEST(EulerAngles, PolesReadWithTheWholeTurnInYaw) {
  struct Case {
    Vec3 built, expected;
  };
  const Case cases[] = {
      {{90, 30, 0}, {90, 30, 0}},
      {{-90, 30, 0}, {270, 30, 0}},
      // Looking down, yaw and roll turn about the same line, opposite ways: 30 - 45.
      {{90, 30, 45}, {90, 345, 0}},
      // Looking up they turn the same way: 30 + 45.
      {{-90, 30, 45}, {270, 75, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "EulerAngles(Euler" << sf_test::Show(c.built) << ")");
    const Quat q = Euler(c.built);
    const Vec3 read = EulerAngles(q);
    for (int i = 0; i < 3; ++i) EXPECT_ANGLE_NEAR(read[i], c.expected[i], 1e-3f);
    EXPECT_ROTATION_NEAR(Euler(read), q, 1e-3f);
  }
}

TEST(EulerAngles, NearThePolesStaysFiniteAndRebuildsTheSameRotation) {
  for (float pitch : {89.9f, 89.999f, 89.99999f, 90.00001f, -89.9f, -89.999f, -89.99999f}) {
    for (float roll : {0.0f, 33.0f, -170.0f}) {
      SCOPED_TRACE(testing::Message() << "pitch " << pitch << " roll " << roll);
      const Quat q = Euler(pitch, 250, roll);
      const Vec3 read = EulerAngles(q);
      ASSERT_TRUE(std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z));
      EXPECT_ROTATION_NEAR(Euler(read), q, 2e-3f);
    }
  }
}

TEST(EulerAngles, IgnoresTheLengthOfTheQuaternion) {
  const Quat q = Euler(20, 40, 60);
  EXPECT_VEC_NEAR(EulerAngles(q * 3.0f), Vec3(20, 40, 60), 1e-3f);
  EXPECT_VEC_NEAR(EulerAngles(-q), Vec3(20, 40, 60), 1e-3f);
  EXPECT_EQ(EulerAngles(Quat(0, 0, 0, 0)), Vec3(0));
}

TEST(AngleAxis, TurnsAboutTheAxisWhateverItsLength) {
  EXPECT_ROTATION_NEAR(AngleAxis(90, kUp), Euler(0, 90, 0), 1e-5f);
  EXPECT_ROTATION_NEAR(AngleAxis(90, Vec3(0, 5, 0)), Euler(0, 90, 0), 1e-5f);
  EXPECT_ROTATION_NEAR(AngleAxis(-30, kForward), Euler(0, 0, -30), 1e-5f);
  EXPECT_VEC_NEAR(AngleAxis(90, kRight) * kForward, Vec3(0, -1, 0), 1e-6f);
  EXPECT_VEC_NEAR(AngleAxis(120, Vec3(1, 1, 1)) * kRight, kUp, 1e-6f);  // cycles x -> y -> z
  EXPECT_ROTATION_NEAR(AngleAxis(45, Vec3(0)), kIdentity, 1e-6f);
}

TEST(LookRotation, FacesForwardWithUpAsNearAsItCan) {
  struct Case {
    Vec3 forward, up;
    Quat expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, kUp, Euler(0, 90, 0)},
      {{0, 0, -1}, kUp, Euler(0, 180, 0)},
      {{0, -1, 1}, kUp, Euler(45, 0, 0)},
      {{0, 0, 5}, kUp, kIdentity},
      {{-3, 0, -3}, kUp, Euler(0, 225, 0)},
      {kForward, kRight, Euler(0, 0, -90)},      // up tipped to +x is a negative roll
      {kForward, {0, 1, 1}, kIdentity},          // up need not be square to forward
      {{1, 0, 0}, {0, -2, 0}, Euler(0, 90, 180)},  // upside down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "LookRotation(" << sf_test::Show(c.forward) << ", "
                                    << sf_test::Show(c.up) << ")");
    EXPECT_ROTATION_NEAR(LookRotation(c.forward, c.up), c.expected, 1e-4f);
  }
}

TEST(LookRotation, DegenerateInputsGiveUsableRotations) {
  EXPECT_ROTATION_NEAR(LookRotation(Vec3(0)), kIdentity, 1e-6f);
  // Straight up with the default up: no roll to speak of, so just tip the nose up.
  EXPECT_ROTATION_NEAR(LookRotation(Vec3(0, 2, 0)), Euler(-90, 0, 0), 1e-4f);
  EXPECT_ROTATION_NEAR(LookRotation(Vec3(1, 0, 0), Vec3(0)), Euler(0, 90, 0), 1e-4f);
}

TEST(FromToRotation, IsTheShortestTurnBetweenTheDirections) {
  struct Case {
    Vec3 from, to;
    Quat expected;
  };
  const Case cases[] = {
      {kForward, kRight, Euler(0, 90, 0)},
      {kForward, {0, -4, 0}, Euler(90, 0, 0)},
      {kUp, {-1, 0, 0}, Euler(0, 0, 90)},
      {{2, 2, 2}, {1, 1, 1}, kIdentity},
      {kForward, Vec3(0), kIdentity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FromToRotation(" << sf_test::Show(c.from) << ", "
                                    << sf_test::Show(c.to) << ")");
    EXPECT_ROTATION_NEAR(FromToRotation(c.from, c.to), c.expected, 1e-4f);
  }
}

TEST(FromToRotation, OppositeAndGeneralDirectionsLandOnTheTarget) {
  struct Case {
    Vec3 from, to;
    float turnDegrees;
  };
  const Case cases[] = {
      {kForward, -kForward, 180}, {kRight, {-3, 0, 0}, 180}, {{1, 1, 0}, {0, 0, 3}, 90},
      {{0, 1, 0}, {1, 1, 0}, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FromToRotation(" << sf_test::Show(c.from) << ", "
                                    << sf_test::Show(c.to) << ")");
    const Quat q = FromToRotation(c.from, c.to);
    EXPECT_VEC_NEAR(q * glm::normalize(c.from), glm::normalize(c.to), 1e-5f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    // The turn is no larger than the angle between the directions.
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, std::abs(q.w))) * 57.2957795f, c.turnDegrees, 1e-3f);
  }
}

TEST(Slerp, BlendsTheShortWayWithTheFactorClamped) {
  const Quat yaw90 = Euler(0, 90, 0);
  EXPECT_ROTATION_NEAR(Slerp(kIdentity, yaw90, 0.5f), Euler(0, 45, 0), 1e-4f);
  EXPECT_ROTATION_NEAR(Slerp(kIdentity, yaw90, 0.25f), Euler(0, 22.5f, 0), 1e-4f);
  EXPECT_ROTATION_NEAR(Slerp(kIdentity, yaw90, 2.0f), yaw90, 1e-4f);
  EXPECT_ROTATION_NEAR(Slerp(kIdentity, yaw90, -1.0f), kIdentity, 1e-4f);
  // -q is the same rotation as q; the blend must not go the long way round to reach it.
  EXPECT_ROTATION_NEAR(Slerp(kIdentity, -yaw90, 0.5f), Euler(0, 45, 0), 1e-4f);
  // -170 and 170 are 20 degrees apart through 180, not 340 through 0.
  EXPECT_ROTATION_NEAR(Slerp(Euler(0, -170, 0), Euler(0, 170, 0), 0.5f), Euler(0, 180, 0), 1e-4f);
  EXPECT_ROTATION_NEAR(Slerp(yaw90, yaw90, 0.3f), yaw90, 1e-5f);
}

TEST(RotateTowards, TurnsByAtMostTheLimitAndLandsOnTheTarget) {
  const Quat yaw90 = Euler(0, 90, 0);
  EXPECT_ROTATION_NEAR(RotateTowards(kIdentity, yaw90, 30), Euler(0, 30, 0), 1e-4f);
  EXPECT_ROTATION_NEAR(RotateTowards(kIdentity, yaw90, 100), yaw90, 1e-6f);
  EXPECT_ROTATION_NEAR(RotateTowards(kIdentity, yaw90, 0), kIdentity, 1e-6f);

  Quat facing = Euler(10, -40, 0);
  const Quat goal = Euler(-20, 130, 15);
  for (int frame = 0; frame < 100; ++frame) facing = RotateTowards(facing, goal, 5);
  EXPECT_EQ(facing, goal);
}

TEST(QuaternionAngle, IsTheTurnBetweenTheRotations) {
  struct Case {
    Quat a, b;
    float expected;
  };
  const Quat yaw90 = Euler(0, 90, 0);
  const Case cases[] = {
      {kIdentity, yaw90, 90},
      {yaw90, -yaw90, 0},
      {Euler(0, -170, 0), Euler(0, 170, 0), 20},
      {Euler(30, 0, 0), kIdentity, 30},
      {Euler(0, 0, 180), kIdentity, 180},
      {Euler(0, 90, 0), Euler(0, 90, 0.01f), 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << sf_test::Show(c.a) << " to " << sf_test::Show(c.b));
    EXPECT_NEAR(Angle(c.a, c.b), c.expected, 1e-3f);
  }
}

}  // namespace
}  // namespace engine
