#include "platform/touch/touch_input.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace touch {
namespace {

// Entries are indexed by the enum's value, so their order must follow Axis; a missing one would
// leave an empty name.
constexpr std::array<std::string_view, kAxisCount> kAxisNames = {
    "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse Scroll Wheel"};

constexpr std::array<std::string_view, kButtonCount> kButtonNames = {
    "Fire", "Aim", "Jump", "Crouch", "Prone", "Sprint", "Lean Left", "Lean Right",
    "Use", "Camera Toggle", "Grenade", "Melee", "Pause", "Reload",
    "Primary Weapon", "Sidearm", "Knife", "Next Weapon"};

}  // namespace

std::string_view AxisName(Axis axis) { return kAxisNames[static_cast<size_t>(axis)]; }
std::string_view ButtonName(Button button) { return kButtonNames[static_cast<size_t>(button)]; }

std::optional<Axis> AxisNamed(std::string_view name) {
  for (size_t i = 0; i < kAxisCount; ++i) {
    if (kAxisNames[i] == name) return static_cast<Axis>(i);
  }
  return std::nullopt;
}

std::optional<Button> ButtonNamed(std::string_view name) {
  for (size_t i = 0; i < kButtonCount; ++i) {
    if (kButtonNames[i] == name) return static_cast<Button>(i);
  }
  return std::nullopt;
}

bool IsPointerAxis(Axis axis) { return axis == Axis::MouseX || axis == Axis::MouseY || axis == Axis::ScrollWheel; }

float TouchInput::axis(std::string_view which) const {
  const std::optional<Axis> named = AxisNamed(which);
  return named ? axis(*named) : 0.0f;
}

void TouchInput::FeedAxis(Axis which, float amount) {
  if (!std::isfinite(amount)) return;
  float& fed = fedAxes_[Index(which)];
  if (IsPointerAxis(which)) {
    fed += amount;
  } else {
    fed = std::clamp(amount, -1.0f, 1.0f);
  }
}

void TouchInput::SetButton(Button which, bool down) {
  ButtonFeed& feed = fedButtons_[Index(which)];
  // Only a change from up to down counts as a tap, so key repeats while down add nothing.
  if (down && !feed.down) feed.tapped = true;
  feed.down = down;
}

void TouchInput::ReleaseAll() {
  // Clears tapped as well, so a press that no frame has taken in yet is dropped.
  for (ButtonFeed& feed : fedButtons_) feed = {};
  fedAxes_.fill(0.0f);
}

void TouchInput::BeginFrame() {
  for (size_t i = 0; i < kButtonCount; ++i) {
    ButtonState& state = buttons_[i];
    ButtonFeed& feed = fedButtons_[i];
    // A held button that goes up and down again between two frames stays held with no new press;
    // up, down and up reads released.
    const bool wasHeld = state.held;
    // A tap that came and went between two frames still shows for one frame.
    const bool nowHeld = feed.down || (feed.tapped && !wasHeld);
    state.pressed = nowHeld && !wasHeld;
    state.released = wasHeld && !nowHeld;
    state.held = nowHeld;
    feed.tapped = false;
  }
  for (size_t i = 0; i < kAxisCount; ++i) {
    axes_[i] = fedAxes_[i];
    if (IsPointerAxis(static_cast<Axis>(i))) fedAxes_[i] = 0.0f;
  }
}

TouchInput& Input(engine::Runtime& runtime) {
  if (TouchInput* existing = runtime.service<TouchInput>()) return *existing;
  return *runtime.AddService(std::make_unique<TouchInput>());
}

}  // namespace touch
