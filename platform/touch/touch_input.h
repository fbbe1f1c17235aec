#pragma once
// The on-screen controls as the game reads them: named axes and buttons, and the pointer
// settings the screens choose. Input devices (the window's mouse, keyboard, touch and gamepad),
// the bot and tests all feed this one service; the game never asks a device directly.
//
// Frames: what was fed since the last frame began is taken in when the next frame begins
// (before any component runs), so every component of a frame sees the same input.
//   - A button reports held() while it is down, pressed() on the first frame it is held and
//     released() on the first frame it is no longer held. A press and a release fed between two
//     frames (a tap shorter than a frame) still reads as one frame pressed and held, and the next
//     frame released.
//   - Stick axes (movement) keep the value fed last until another is fed, each in [-1, 1].
//   - Pointer axes ("Mouse X", "Mouse Y", "Mouse Scroll Wheel") are this frame's motion: the
//     amounts fed between two frames add up, and a frame without any reads 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace touch {

enum class Axis : uint8_t {
  MoveX,        // "Horizontal": strafe, -1 left .. 1 right
  MoveY,        // "Vertical": walk, -1 back .. 1 forward
  MouseX,       // "Mouse X": look or drag sideways this frame, positive to the right
  MouseY,       // "Mouse Y": look up and down this frame, positive upwards
  ScrollWheel,  // "Mouse Scroll Wheel": zoom this frame, positive zooms in
  Count
};

enum class Button : uint8_t {
  Fire,
  Aim,
  Jump,
  Crouch,
  Prone,
  Sprint,
  LeanLeft,
  LeanRight,
  Use,
  CameraToggle,
  Grenade,
  Melee,
  Pause,
  Reload,  // refills a partly spent magazine
  // Gun switching: the gun taken from the store, the pistol, the knife, and the next one carried.
  PrimaryWeapon,
  Sidearm,
  Knife,
  NextWeapon,
  Count
};

inline constexpr size_t kAxisCount = static_cast<size_t>(Axis::Count);
inline constexpr size_t kButtonCount = static_cast<size_t>(Button::Count);

// The names scenes and screens use ("Mouse X", "Camera Toggle"); nullopt for an unknown name.
std::string_view AxisName(Axis axis);
std::string_view ButtonName(Button button);
std::optional<Axis> AxisNamed(std::string_view name);
std::optional<Button> ButtonNamed(std::string_view name);
// Sticks hold their value; pointer axes are per-frame motion.
bool IsPointerAxis(Axis axis);

class TouchInput final : public engine::EngineService {
 public:
  const char* name() const override { return "touch"; }
  // Takes in what was fed since the last frame.
  void BeforeFrame(engine::Runtime&) override {
    BeginFrame();
    lockAllowedThisFrame_ = false;
  }
  // A frame in which nobody allowed the pointer lock frees the pointer as it ends.
  void AfterFrame(engine::Runtime&) override { EndLockFrame(); }

  // ---- Reading: the current frame ----
  float axis(Axis which) const { return axes_[Index(which)]; }
  // Unknown names read 0.
  float axis(std::string_view which) const;
  engine::Vec2 movement() const { return {axis(Axis::MoveX), axis(Axis::MoveY)}; }
  bool held(Button which) const { return buttons_[Index(which)].held; }
  bool pressed(Button which) const { return buttons_[Index(which)].pressed; }
  bool released(Button which) const { return buttons_[Index(which)].released; }

  // Pointer settings. Locked: the pointer is captured by the view and its motion turns the
  // look axes; unlocked it moves freely over the screens. Defaults: unlocked and visible.
  bool pointerLocked() const { return pointerLocked_; }
  bool pointerVisible() const { return pointerVisible_; }
  void SetPointerLocked(bool locked) { pointerLocked_ = locked; }
  void SetPointerVisible(bool visible) { pointerVisible_ = visible; }
  // Whether a click into the view may take the pointer. The game allows it anew in every frame
  // of live play (a mission running with no panel open); the allowance lasts until the next
  // frame ends, and a frame without it (a menu, a panel opened, the mission over) frees the
  // pointer. Nothing allows it by default, so no screen ever traps the pointer.
  void AllowPointerLock() { lockAllowedThisFrame_ = true; }
  bool pointerLockAllowed() const { return lockAllowed_; }
  // The end of a frame for the pointer lock, by hand (the service does it after each frame).
  void EndLockFrame() {
    lockAllowed_ = lockAllowedThisFrame_;
    if (!lockAllowed_) pointerLocked_ = false;
  }

  // ---- Feeding: for the next frame ----
  // Sticks: the new value, clamped to [-1, 1]. Pointer axes: motion added to this frame's sum.
  // Non-finite amounts are ignored, so a broken device cannot poison the view.
  void FeedAxis(Axis which, float amount);
  void SetButton(Button which, bool down);
  // Lets go of everything: every held button reports released next frame, sticks return to 0.
  // For losing focus or opening a pause screen, so nothing stays stuck down.
  void ReleaseAll();

  // Runs the frame boundary by hand (the service does it itself before each frame).
  void BeginFrame();

 private:
  struct ButtonState {
    bool held = false;
    bool pressed = false;
    bool released = false;
  };
  struct ButtonFeed {
    bool down = false;
    bool tapped = false;  // went down since the last frame began, whatever came after
  };

  static size_t Index(Axis a) { return static_cast<size_t>(a); }
  static size_t Index(Button b) { return static_cast<size_t>(b); }

  std::array<float, kAxisCount> axes_{};
  std::array<float, kAxisCount> fedAxes_{};
  std::array<ButtonState, kButtonCount> buttons_{};
  std::array<ButtonFeed, kButtonCount> fedButtons_{};
  bool pointerLocked_ = false;
  bool pointerVisible_ = true;
  bool lockAllowed_ = false;
  bool lockAllowedThisFrame_ = false;
};

// The runtime's touch input, added on first use so that every scene and test finds one.
TouchInput& Input(engine::Runtime& runtime);

}  // namespace touch
