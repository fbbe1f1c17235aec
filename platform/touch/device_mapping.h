#pragma once
// The window's devices onto the named axes and buttons: keyboard and mouse, SDL game
// controllers and touch fingers on the on-screen controls all end in the same TouchInput calls,
// so the game never sees a device.
//   keyboard and mouse: WASD move, mouse look while the pointer is locked, left fire, right aim,
//     F use, V camera, R reload, Shift sprint, C crouch, Z prone, Space jump, Q and E lean,
//     wheel zoom, Esc pause;
//   controller: left stick move, right stick look, right trigger fire, left trigger aim, A jump,
//     B crouch, X use, Y camera, d-pad left reload, left stick click sprint, right stick click
//     prone, shoulders lean, Start pause;
//   touch: the on-screen layout's stick, buttons and look area.

#include <SDL_events.h>

#include <map>

#include "platform/engine/math/math.h"
#include "platform/touch/touch_controls.h"
#include "platform/touch/touch_input.h"

namespace touch {

// Look amounts per device unit, before the player's sensitivity: a mouse pixel, a touch-drag
// pixel, and a full stick held for one second.
inline constexpr float kMouseLookPerPixel = 0.1f;
inline constexpr float kTouchLookPerPixel = 0.15f;
inline constexpr float kStickLookPerSecond = 12.0f;
inline constexpr float kWheelPerNotch = 0.1f;
inline constexpr float kStickDeadZone = 0.2f;

class DeviceMapping {
 public:
  void SetLookTuning(float sensitivity, bool invert) {
    sensitivity_ = sensitivity;
    invert_ = invert;
  }
  // One SDL event; `screen` is the window's size in pixels (for touch positions).
  void Handle(const SDL_Event& event, TouchInput& input, const engine::Vec2& screen);
  // Once a frame: sticks held turn the view at their rate.
  void Tick(TouchInput& input, float seconds);
  // True once a finger was used.
  bool touchSeen() const { return touchSeen_; }
  // Whether the on-screen controls are there to be touched (the window shows them only in live
  // play). Hidden, a finger lands on nothing; hiding them lets go of what fingers hold (buttons
  // up, the stick back to rest), so nothing stays held under a panel.
  void ShowOnScreenControls(bool shown, TouchInput& input);
  // Drawn on the screen: in live play, once a finger was used.
  bool onScreenControlsShown() const { return touchSeen_ && controlsLive_; }
  engine::Vec2 stickValue() const { return stick_; }

 private:
  void Look(TouchInput& input, float x, float y);
  void UpdateKeyboardMove(TouchInput& input);
  void Finger(const SDL_TouchFingerEvent& f, Uint32 type, TouchInput& input, const engine::Vec2& screen);

  float sensitivity_ = 1;
  bool invert_ = false;
  bool w_ = false, a_ = false, s_ = false, d_ = false;
  float padLookX_ = 0, padLookY_ = 0;
  bool fireTrigger_ = false, aimTrigger_ = false;
  bool touchSeen_ = false;
  bool controlsLive_ = true;
  // Each finger holds what it landed on: the stick, a button or the look area.
  enum class Grip { Stick, Button, Look, None };
  struct Held {
    Grip grip = Grip::None;
    Button button = Button::Fire;
  };
  std::map<SDL_FingerID, Held> fingers_;
  engine::Vec2 stick_{0, 0};
};

}  // namespace touch
