#include "platform/touch/device_mapping.h"

#include <SDL_gamecontroller.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace touch {
namespace {

std::optional<Button> KeyButton(SDL_Keycode key) {
  switch (key) {
    case SDLK_f: return Button::Use;
    case SDLK_v: return Button::CameraToggle;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Button::Sprint;
    case SDLK_c: return Button::Crouch;
    case SDLK_z: return Button::Prone;
    case SDLK_SPACE: return Button::Jump;
    case SDLK_q: return Button::LeanLeft;
    case SDLK_e: return Button::LeanRight;
    case SDLK_ESCAPE: return Button::Pause;
    case SDLK_r: return Button::Reload;
    case SDLK_1: return Button::PrimaryWeapon;
    case SDLK_2: return Button::Sidearm;
    case SDLK_3: return Button::Knife;
    default: return std::nullopt;
  }
}

std::optional<Button> PadButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Button::Jump;
    case SDL_CONTROLLER_BUTTON_B: return Button::Crouch;
    case SDL_CONTROLLER_BUTTON_X: return Button::Use;
    case SDL_CONTROLLER_BUTTON_Y: return Button::CameraToggle;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Button::Sprint;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Button::Prone;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Button::LeanLeft;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Button::LeanRight;
    case SDL_CONTROLLER_BUTTON_START: return Button::Pause;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Button::Reload;
    // The shoulders lean; the d-pad's up takes the next gun.
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Button::NextWeapon;
    default: return std::nullopt;
  }
}

float StickValue(Sint16 raw) {
  // The raw value can be -32768, and -32768 / 32767 falls just below -1, hence the clamp.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  // With a dead zone of 0.2, for example, 0.2 becomes 0 and 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5,
  // so the output grows from zero without a jump.
  if (std::abs(v) < kStickDeadZone) return 0;
  // Rescaled past the dead zone so a full push still reads 1.
  return (v - std::copysign(kStickDeadZone, v)) / (1 - kStickDeadZone);
}

}  // namespace

// Callers pass y with up as positive, having negated SDL's downward values. Inversion flips the
// vertical axis alone.
void DeviceMapping::Look(TouchInput& input, float x, float y) {
  input.FeedAxis(Axis::MouseX, x * sensitivity_);
  input.FeedAxis(Axis::MouseY, (invert_ ? -y : y) * sensitivity_);
}

// Worked out afresh from the held flags at each change, so opposite keys cancel: A and D together
// give 1 - 1 = 0, and letting go of A then gives 1.
void DeviceMapping::UpdateKeyboardMove(TouchInput& input) {
  input.FeedAxis(Axis::MoveX, static_cast<float>(d_) - static_cast<float>(a_));
  input.FeedAxis(Axis::MoveY, static_cast<float>(w_) - static_cast<float>(s_));
}

void DeviceMapping::Handle(const SDL_Event& event, TouchInput& input, const engine::Vec2& screen) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      // Auto-repeat sends further key-downs for a held key; they carry no change of state.
      if (down && event.key.repeat) return;
      bool* move = nullptr;
      switch (event.key.keysym.sym) {
        case SDLK_w: move = &w_; break;
        case SDLK_a: move = &a_; break;
        case SDLK_s: move = &s_; break;
        case SDLK_d: move = &d_; break;
        default: break;
      }
      if (move) {
        *move = down;
        UpdateKeyboardMove(input);
      } else if (auto b = KeyButton(event.key.keysym.sym)) {
        input.SetButton(*b, down);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      // A touch's copy as a mouse event is handled as the touch it is.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !input.pointerLocked()) return;
      Look(input, static_cast<float>(event.motion.xrel) * kMouseLookPerPixel,
           -static_cast<float>(event.motion.yrel) * kMouseLookPerPixel);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can also report a finger as a mouse button; without this check a tap would press Fire
      // as a left click.
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) input.SetButton(Button::Fire, down);
      if (event.button.button == SDL_BUTTON_RIGHT) input.SetButton(Button::Aim, down);
      return;
    }
    case SDL_MOUSEWHEEL:
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
      // A flipped wheel reports its direction reversed, so the sign is turned back.
      input.FeedAxis(Axis::ScrollWheel, static_cast<float>(event.wheel.y) * kWheelPerNotch *
                                            (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
      return;
    case SDL_CONTROLLERAXISMOTION: {
      const float v = StickValue(event.caxis.value);
      switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: input.FeedAxis(Axis::MoveX, v); break;
        case SDL_CONTROLLER_AXIS_LEFTY: input.FeedAxis(Axis::MoveY, -v); break;  // stick down is +y
        case SDL_CONTROLLER_AXIS_RIGHTX: padLookX_ = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: padLookY_ = -v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          // Sent when the trigger crosses the halfway mark, so small movements while it is held do
          // not set the button again. The mark applies to v after the dead zone rescaling.
          if (fireTrigger_ != (v > 0.5f)) input.SetButton(Button::Fire, fireTrigger_ = v > 0.5f);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          if (aimTrigger_ != (v > 0.5f)) input.SetButton(Button::Aim, aimTrigger_ = v > 0.5f);
          break;
        default: break;
      }
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto b = PadButton(event.cbutton.button)) input.SetButton(*b, event.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      Finger(event.tfinger, event.type, input, screen);
      return;
    default:
      return;
  }
}

void DeviceMapping::Finger(const SDL_TouchFingerEvent& f, Uint32 type, TouchInput& input, const engine::Vec2& screen) {
  touchSeen_ = true;
  const engine::Vec2 point{f.x * screen.x, f.y * screen.y};
  const OnScreenLayout layout = LayOutOnScreenControls(screen);
  auto setStick = [&](const engine::Vec2& at) {
    engine::Vec2 v = (at - layout.stickCentre) / layout.stickRadius;
    if (glm::length(v) > 1) v = glm::normalize(v);
    stick_ = {v.x, -v.y};  // screen y grows downwards
    input.FeedAxis(Axis::MoveX, stick_.x);
    input.FeedAxis(Axis::MoveY, stick_.y);
  };
  if (type == SDL_FINGERDOWN) {
    Held held;
    if (!controlsLive_) {
      // nothing to land on
    } else if (auto b = layout.ButtonAt(point)) {
      held = {Grip::Button, *b};
      input.SetButton(*b, true);
    } else if (layout.InStick(point)) {
      held.grip = Grip::Stick;
      setStick(point);
    } else if (layout.InLookArea(point)) {
      held.grip = Grip::Look;
    }
    fingers_[f.fingerId] = held;
    return;
  }
  auto it = fingers_.find(f.fingerId);
  if (it == fingers_.end()) return;
  const Held held = it->second;
  if (type == SDL_FINGERMOTION) {
    if (held.grip == Grip::Stick) setStick(point);
    if (held.grip == Grip::Look) Look(input, f.dx * screen.x * kTouchLookPerPixel, -f.dy * screen.y * kTouchLookPerPixel);
    return;
  }
  // Up.
  if (held.grip == Grip::Button) input.SetButton(held.button, false);
  if (held.grip == Grip::Stick) setStick(layout.stickCentre);
  fingers_.erase(it);
}

void DeviceMapping::ShowOnScreenControls(bool shown, TouchInput& input) {
  if (shown == controlsLive_) return;
  controlsLive_ = shown;
  if (shown) return;
  for (const auto& [id, held] : fingers_) {
    if (held.grip == Grip::Button) input.SetButton(held.button, false);
    if (held.grip == Grip::Stick) {
      stick_ = {0, 0};
      input.FeedAxis(Axis::MoveX, 0);
      input.FeedAxis(Axis::MoveY, 0);
    }
  }
  fingers_.clear();
}

void DeviceMapping::Tick(TouchInput& input, float seconds) {
  // Deflection is a rate, hence the time factor: a full push for 0.5 s adds half of
  // kStickLookPerSecond, however many frames that spans.
  if (padLookX_ != 0 || padLookY_ != 0) Look(input, padLookX_ * kStickLookPerSecond * seconds, padLookY_ * kStickLookPerSecond * seconds);
}

}  // namespace touch
