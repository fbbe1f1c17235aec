/*
 * Places the touch controls from the screen size alone and tests which of them a point falls on.
 * Both hit tests compare against pixel positions stored in the layout, so points must come from
 * the same screen, y down. A resize calls for a new layout.
 */
#include "platform/touch/touch_controls.h"

#include <algorithm>

namespace touch {

// A point on the rim counts, and where circles overlap the earlier entry wins.
std::optional<Button> OnScreenLayout::ButtonAt(const engine::Vec2& point) const {
  for (const OnScreenButton& b : buttons) {
    if (glm::length(point - b.centre) <= b.radius) return b.button;
  }
  return std::nullopt;
}

bool OnScreenLayout::InStick(const engine::Vec2& point) const {
  // A thumb that lands a little off the stick still takes it.
  return glm::length(point - stickCentre) <= stickRadius * 1.4f;
}

OnScreenLayout LayOutOnScreenControls(const engine::Vec2& screen) {
  const float h = screen.y, w = screen.x;
  OnScreenLayout layout;
  layout.stickRadius = 0.16f * h;
  // InStick reaches 1.4 radii, so the same factor here keeps that reach 0.06 h off the left edge.
  layout.stickCentre = {0.06f * h + 0.16f * h * 1.4f, h - 0.24f * h};
  // Right-hand cluster, counted from the bottom-right corner in screen heights.
  struct Place {
    Button button;
    const char* label;
    float fromRight, fromBottom, radius;
  };
  const Place places[] = {
      {Button::Fire, "FIRE", 0.20f, 0.30f, 0.11f},   {Button::Aim, "AIM", 0.46f, 0.22f, 0.075f},
      {Button::Jump, "JUMP", 0.12f, 0.08f, 0.06f},   {Button::Crouch, "CROUCH", 0.34f, 0.08f, 0.06f},
      {Button::Use, "USE", 0.43f, 0.44f, 0.06f},     {Button::CameraToggle, "VIEW", 0.12f, 0.56f, 0.06f},
      {Button::Reload, "RELOAD", 0.30f, 0.54f, 0.06f}, {Button::Pause, "II", 0.08f, 0.90f, 0.05f},
  };
  float left = w;
  for (const Place& p : places) {
    OnScreenButton b{p.button, p.label, {w - p.fromRight * h, h - p.fromBottom * h}, p.radius * h};
    left = std::min(left, b.centre.x - b.radius);
    layout.buttons.push_back(b);
  }
  // Keeps the edge between 0.5 and 0.6 of the width: at 1280 x 720 AIM reaches left to 894.8, so
  // the cap gives 768.
  layout.lookAreaLeft = std::max(w * 0.5f, std::min(left, w * 0.6f));
  return layout;
}

}  // namespace touch
