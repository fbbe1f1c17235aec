// AdjustLineOfSight on the range's real colliders: from 1.75 m above the player, backwards.
// The wall's near face is 3.3 m away, the crate's 1.75 m; the sweep's sphere has 0.3 m radius.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/camera/camera_range.h"

namespace {

using cameratest::CameraRangeTest;

// One sweep: what stands behind the player, the rig settings it reads, and the pull-in it must
// return.
struct SightCase {
  const char* name;
  bool wall;
  // The tag decides whether the crate blocks. A Usable or NoHitMark crate gives 0 even with the
  // wall standing behind it, so the sweep does not go on to the wall.
  const char* crateTag;  // nullptr: no crate
  float zoomDistance;
  engine::LayerMask clipMask;
  engine::Vec3 direction;
  // Sphere travel to the hit - zoomDistance - 0.5, so negative; 0 means no pull-in. The crate's
  // face at 1.75 m stops the 0.3 m sphere after 1.45 m.
  float expected;
};

// Failures name the case.
void PrintTo(const SightCase& c, std::ostream* out) { *out << c.name; }

class LineOfSightTest : public CameraRangeTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(LineOfSightTest, GivesThePullInInFrontOfTheFirstObstruction) {
  const SightCase& c = GetParam();
  Obstacle("Wall").SetActive(c.wall);
  if (c.crateTag) {
    Obstacle("Crate").SetTag(c.crateTag);
    Obstacle("Crate").SetActive(true);
  }
  RunFrames(1);
  // Set after the frame and swept at once, so no rig update can change the values in between.
  rig().zoomDistance = c.zoomDistance;
  rig().clipMask = c.clipMask;
  EXPECT_NEAR(rig().AdjustLineOfSight({0, 1.75f, 0}, c.direction), c.expected, 1e-3);
}

// The wall and crate answer to layer 0; a mask of only layer 3 misses them.
constexpr engine::LayerMask kLevel = engine::LayerBit(0);
// The player faces +z, so the view backs off along -z.
constexpr engine::Vec3 kBack{0, 0, -1};

INSTANTIATE_TEST_SUITE_P(
    Obstructions, LineOfSightTest,
    ::testing::Values(
        // 3 - 5 - 0.5
        SightCase{"WallThreeMetresAlong", true, nullptr, 5, kLevel, kBack, -2.5f},
        // The direction's length does not matter.
        SightCase{"LongDirection", true, nullptr, 5, kLevel, kBack * 7.0f, -2.5f},
        SightCase{"NothingInTheWay", false, nullptr, 5, kLevel, kBack, 0},
        SightCase{"WallBeyondTheZoom", true, nullptr, 2.5f, kLevel, kBack, 0},
        // 1.45 - 5 - 0.5
        SightCase{"CrateBeforeTheWall", true, "Untagged", 5, kLevel, kBack, -4.05f},
        SightCase{"UsableCrateLetsTheViewThrough", true, "Usable", 5, kLevel, kBack, 0},
        SightCase{"NoHitMarkCrateLetsTheViewThrough", true, "NoHitMark", 5, kLevel, kBack, 0},
        SightCase{"EmptyMaskSeesNothing", true, nullptr, 5, 0, kBack, 0},
        SightCase{"MaskWithoutTheLevelSeesNothing", true, nullptr, 5, engine::LayerBit(3), kBack, 0},
        SightCase{"NoDirection", true, nullptr, 5, kLevel, engine::Vec3{0, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<SightCase>& param) { return std::string(param.param.name); });

}  // namespace
