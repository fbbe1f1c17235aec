#pragma once
// The box level the navigation tests walk on, and a scratch folder for cache files.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/navigation/nav_build.h"
#include "tests/support/temp_folder.h"

namespace engine::nav_test {

// A 20 x 20 m floor (top at y = 0), a wall across x = 0 from z = -5 to 5 (0.4 m thick, 2 m
// high) and a 3 x 3 m block 1.5 m high whose top cannot be climbed onto (an island).
//
//        z
//        ^     wall
//        |      ||
//   start x     ||     x goal          island at (6, -6)
//  (-5, 0)      ||     (5, 0)
inline NavBuildInput BoxLevel() {
  NavBuildInput level;
  AppendBox(level, {0, -0.25f, 0}, {10, 0.25f, 10});
  AppendBox(level, {0, 1, 0}, {0.2f, 1, 5});
  AppendBox(level, {6, 0.75f, -6}, {1.5f, 0.75f, 1.5f});
  return level;
}

constexpr Vec3 kStart{-5, 0, 0};
constexpr Vec3 kGoal{5, 0, 0};
constexpr Vec3 kIslandTop{6, 1.5f, -6};
// A straight, open lane 12 m long in the level's -x half.
constexpr Vec3 kLaneStart{-7, 0, -6};
constexpr Vec3 kLaneEnd{-7, 0, 6};

// A fresh folder for cache files, removed with everything in it.
using ScratchDir = testsupport::TempFolder;

}  // namespace engine::nav_test
