// The rig's start-up: what it needs from the scene, how it says what is missing, and the angle
// helper it shares with the third-person view.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/camera/camera_range.h"
#include "tests/support/math_expect.h"

namespace {

using cameratest::CameraRangeTest;

TEST_F(CameraRangeTest, FindsEverythingOnTheRealLayoutWithoutAWorldRecenter) {
  ASSERT_TRUE(rig().ready());
  EXPECT_EQ(rig().weaponObj.get(), &Object("CameraPivot/Main Camera/Weapon"));
  EXPECT_EQ(rig().mainCameraTransform(), &camera());
  EXPECT_EQ(rig().state().offsetAmt, (engine::Vec2{0, 1.4f}));
  // The player body registers itself when it starts.
  RunFrames(1);
  EXPECT_EQ(rig().playerBody.get(), &body());
  EXPECT_FALSE(logs().Contains("stays off"));
}

TEST_F(CameraRangeTest, NpcsAndTheFrameworkReachThePlayerThroughTheMainCamera) {
  fps::CameraRig* found = fps::CameraRig::OfMainCamera(runtime());
  ASSERT_EQ(found, &rig());
  EXPECT_EQ(found->playerObj.get(), &Object("Player"));
}

// Each case takes one required part out of the layout: a component, or one field of it.
struct MissingPart {
  const char* name;
  const char* object;     // where the part is
  const char* component;  // the component removed, or the one that loses the field
  const char* field;      // null: the whole component goes
  const char* message;    // the log line's account of it
};

// Failures name the case.
void PrintTo(const MissingPart& c, std::ostream* out) { *out << c.name; }

class MissingReferenceTest : public CameraRangeTest, public ::testing::WithParamInterface<MissingPart> {
 protected:
  std::string SceneText() const override {
    const MissingPart& c = GetParam();
    nlohmann::json scene = cameratest::CameraRange();
    nlohmann::json& object = testsupport::ObjectAt(scene["objects"], c.object);
    if (c.field) {
      testsupport::RemoveField(testsupport::ComponentOf(object, c.component), c.field);
    } else {
      testsupport::RemoveComponent(object, c.component);
    }
    return scene.dump();
  }
};

TEST_P(MissingReferenceTest, LogsOneLineNamingItAndTheRigStaysOff) {
  EXPECT_FALSE(rig().ready());
  const std::string line = std::string("CameraControl on 'CameraPivot/Main Camera' stays off: ") + GetParam().message;
  EXPECT_EQ(logs().Count(line), 1u) << "log:\n" << testing::PrintToString(logs().Lines());

  // Off means off: the toggle and the frames move nothing the rig owns.
  const engine::Vec3 before = camera().position();
  PressFor(touch::Button::CameraToggle, 1);
  RunFrames(30);
  EXPECT_FALSE(rig().thirdPersonActive);
  EXPECT_VEC_NEAR(camera().position(), before, 0.0f);
  EXPECT_EQ(logs().Count("stays off"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, MissingReferenceTest,
    ::testing::Values(
        MissingPart{"PlayerObj", "CameraPivot/Main Camera", "CameraControl", "playerObj", "playerObj is not set"},
        MissingPart{"IronSights", "Player", "IronSights", nullptr, "no IronSights on 'Player'"},
        MissingPart{"InputSettings", "Player", "InputSettings", nullptr, "no InputSettings on 'Player'"},
        MissingPart{"WeaponObject", "Player", "PlayerCharacter", "weaponObject",
                    "the PlayerCharacter on 'Player' names no weaponObject"},
        MissingPart{"GunSway", "CameraPivot/Main Camera/Weapon", "GunSway", nullptr,
                    "no GunSway on 'CameraPivot/Main Camera/Weapon'"},
        MissingPart{"MouseLook", "CameraPivot", "MouseLook", nullptr, "no MouseLook on 'CameraPivot'"},
        MissingPart{"Animator", "CameraPivot/Main Camera", "Animator", nullptr,
                    "no Animator on 'CameraPivot/Main Camera'"}),
    [](const ::testing::TestParamInfo<MissingPart>& param) { return std::string(param.param.name); });

TEST(ClampAngleTest, ReducesByTheSignedRemainderThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  const Case cases[] = {
      {725, -360, 360, 5},   {-30, -25, 85, -25},   {400, -25, 85, 40},  {-400, -360, 360, -40},
      {370, -360, 360, 10},  {-725, -360, 360, -5}, {100, -25, 85, 85},  {360, -25, 85, 0},
      {-360, -25, 85, 0},    {30.5f, -25, 85, 30.5f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(camera::CameraControl::ClampAngle(c.angle, c.min, c.max), c.expected)
        << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")";
  }
}

}  // namespace
