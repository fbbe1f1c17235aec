#pragma once
// Headless runs are replays of their seed: background loads switch in this many frames after
// they start (half a second at the default frame time), so a slow machine plays the same run as
// a fast one.

#include <cstdint>

namespace app {

inline constexpr uint32_t kReplayLoadFrames = 30;

}  // namespace app
