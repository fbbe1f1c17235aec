#pragma once
// The on-screen controls of the touch layout: a move stick at the bottom left, a look drag area
// over the right of the screen, and round buttons. Sizes count in screen heights, so the layout
// keeps its shape from 1280 x 720 to a phone's 19.5:9, and every button is a big thumb target.

#include <optional>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/touch/touch_input.h"

namespace touch {

struct OnScreenButton {
  Button button;
  const char* label;
  engine::Vec2 centre;  // screen pixels, y down
  float radius;
};

struct OnScreenLayout {
  engine::Vec2 stickCentre;
  float stickRadius;
  std::vector<OnScreenButton> buttons;
  // The look area: the right part of the screen that no button covers.
  float lookAreaLeft;

  // The button under the point, if any.
  std::optional<Button> ButtonAt(const engine::Vec2& point) const;
  bool InStick(const engine::Vec2& point) const;
  bool InLookArea(const engine::Vec2& point) const { return point.x >= lookAreaLeft; }
};

OnScreenLayout LayOutOnScreenControls(const engine::Vec2& screen);

}  // namespace touch
