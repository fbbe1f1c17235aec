#pragma once
// Small measures of a rendered frame for the window tests.

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/engine/render/screenshot.h"

namespace windowtest {

inline int Brightness(const std::array<uint8_t, 4>& p) { return p[0] + p[1] + p[2]; }

inline int ColourDistance(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The share of pixels that differ clearly from the top-left one: 0 for a flat frame.
inline double ShareUnlikeCorner(const engine::Pixels& frame) {
  const auto corner = frame.At(0, 0);
  size_t unlike = 0;
  for (int y = 0; y < frame.height; y += 2) {
    for (int x = 0; x < frame.width; x += 2) unlike += ColourDistance(frame.At(x, y), corner) > 24;
  }
  return static_cast<double>(unlike) / (static_cast<double>(frame.width / 2) * (frame.height / 2));
}

inline bool AllBlack(const engine::Pixels& frame) {
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    if (frame.rgba[i] | frame.rgba[i + 1] | frame.rgba[i + 2]) return false;
  }
  return true;
}

}  // namespace windowtest
