// The camera toggle: a press enters third person, a tap in third person goes back, a hold
// orbits. At 60 frames per second a release within 30 frames of the press is a tap, and a hold
// orbits from the 14th frame on (the first more than 0.2 s after the press).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/camera/camera_range.h"

namespace {

using cameratest::CameraRangeTest;

struct ToggleCase {
  const char* name;
  bool startInThirdPerson;
  bool allowThirdPerson;
  bool allowFirstPerson;
  int holdFrames;
  bool orbitsWhileHeld;      // rotating on the last held frame
  bool thirdPersonOnRelease; // the view right after the release frame
  bool switchesBack;         // the release started the switch back to first person
};

// Failures name the case.
void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class CameraToggleTest : public CameraRangeTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(CameraToggleTest, PressHoldAndRelease) {
  const ToggleCase& c = GetParam();
  rig().allowThirdPerson = c.allowThirdPerson;
  rig().allowFirstPerson = c.allowFirstPerson;
  rig().thirdPersonActive = c.startInThirdPerson;
  RunFrames(90);

  Hold(touch::Button::CameraToggle);
  RunFrames(1);
  // In first person the press itself switches the view.
  EXPECT_EQ(rig().thirdPersonActive, c.startInThirdPerson || c.allowThirdPerson);
  RunFrames(c.holdFrames - 1);
  EXPECT_EQ(rig().rotating, c.orbitsWhileHeld);

  LetGo(touch::Button::CameraToggle);
  RunFrames(1);
  EXPECT_FALSE(rig().rotating) << "the orbit ends with the release";
  EXPECT_EQ(rig().thirdPersonActive, c.thirdPersonOnRelease);
  EXPECT_EQ(rig().state().tpSwitching, c.switchesBack);

  // A switch back runs to first person; anything else leaves the view where it is.
  RunFrames(120);
  EXPECT_EQ(rig().thirdPersonActive, c.thirdPersonOnRelease && !c.switchesBack);
}

INSTANTIATE_TEST_SUITE_P(
    Timing, CameraToggleTest,
    ::testing::Values(
        // name, starts in 3rd, allow 3rd, allow 1st, held frames, orbits, 3rd after release, switches back
        ToggleCase{"FirstPersonPressEntersAndItsReleaseStays", false, true, true, 5, false, true, false},
        ToggleCase{"FirstPersonLongPressEntersAndOrbits", false, true, true, 20, true, true, false},
        ToggleCase{"ThirdPersonTapSwitchesBack", true, true, true, 10, false, true, true},
        ToggleCase{"ThirdPersonTapOf29FramesSwitchesBack", true, true, true, 29, true, true, true},
        ToggleCase{"ThirdPersonTapWithoutFirstPersonStays", true, true, false, 10, false, true, false},
        ToggleCase{"ThirdPersonHoldOrbitsUntilRelease", true, true, true, 40, true, true, false},
        ToggleCase{"ThirdPersonHoldUnder30FramesOrbitsAndSwitchesBack", true, true, true, 20, true, true, true},
        ToggleCase{"TwelveFramesDoNotYetOrbit", true, true, true, 12, false, true, true},
        ToggleCase{"WithoutThirdPersonNothingHappens", false, false, true, 40, false, false, false},
        ToggleCase{"WithoutThirdPersonAThirdPersonStartIgnoresTheToggle", true, false, true, 20, false, true, false}),
    [](const ::testing::TestParamInfo<ToggleCase>& param) { return std::string(param.param.name); });

TEST_F(CameraRangeTest, AimingHoldsOffTheOrbit) {
  rig().thirdPersonActive = true;
  RunFrames(90);
  Hold(touch::Button::Aim);
  Hold(touch::Button::CameraToggle);
  RunFrames(40);
  EXPECT_FALSE(rig().rotating);
  LetGo(touch::Button::Aim);
  RunFrames(1);
  EXPECT_TRUE(rig().rotating) << "still held, no longer aiming";
}

}  // namespace
