// Keyboard and mouse, a game controller and fingers on the on-screen controls all end in the same
// named axes and buttons.

#include <gtest/gtest.h>

#include <SDL_events.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/touch/device_mapping.h"
#include "platform/touch/touch_controls.h"

namespace {

using touch::Axis;
using touch::Button;

// Every event is handled against this one size. Finger() divides by it and Handle gets it again,
// so the tests can speak in pixels.
const engine::Vec2 kScreen{1280, 720};

SDL_Event Key(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event PadButton(SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

// SDL stick axes run from -32768 to 32767 with up negative, so pushing the stick forward is a
// negative Y value.
SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

// SDL reports finger positions and movements as fractions of the window, hence the division: pixel
// 640, 360 becomes 0.5, 0.5. The id ties a finger's down, motion and up events together.
SDL_Event Finger(Uint32 type, SDL_FingerID id, const engine::Vec2& pixel, const engine::Vec2& deltaPixels = {0, 0}) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = pixel.x / kScreen.x;
  e.tfinger.y = pixel.y / kScreen.y;
  e.tfinger.dx = deltaPixels.x / kScreen.x;
  e.tfinger.dy = deltaPixels.y / kScreen.y;
  return e;
}

SDL_Event MouseButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  return e;
}

// Takes the centre from the real layout, so the tests follow when a button moves. ADD_FAILURE does
// not stop the test, so a missing button is reported and the corner is returned.
engine::Vec2 ButtonCentre(Button b) {
  for (const auto& on : touch::LayOutOnScreenControls(kScreen).buttons) {
    if (on.button == b) return on.centre;
  }
  ADD_FAILURE() << "no on-screen button " << touch::ButtonName(b);
  return {0, 0};
}

// Each device's way of pressing a button: the press events, then the release events.
struct Device {
  std::string name;
  // Called with true for the press and false for the release. It makes its events anew on each
  // call, so nothing is remembered between the two.
  std::function<std::vector<SDL_Event>(bool down)> press;
};

struct ButtonCase {
  Button button;
  std::vector<Device> devices;
};

// One row for each button with the devices that reach it; the last four rows have no touch entry.
// The inner lambdas capture by value because they are called after the helpers that made them have
// returned.
std::vector<ButtonCase> Cases() {
  auto key = [](SDL_Keycode k) { return Device{"keyboard", [k](bool d) { return std::vector<SDL_Event>{Key(k, d)}; }}; };
  auto pad = [](SDL_GameControllerButton b) {
    return Device{"controller", [b](bool d) { return std::vector<SDL_Event>{PadButton(b, d)}; }};
  };
  auto finger = [](Button b) {
    // The centre is looked up when the event is made, not when the table is built, so a missing
    // button is reported under the trace of the case being run. Finger 7 is used for both down and
    // up, which lets the release find its press.
    return Device{"touch", [b](bool d) { return std::vector<SDL_Event>{Finger(d ? SDL_FINGERDOWN : SDL_FINGERUP, 7, ButtonCentre(b))}; }};
  };
  // Triggers arrive as axis motion rather than button events: full travel, 32767, stands for
  // pressed and 0 for released.
  auto trigger = [](SDL_GameControllerAxis a) {
    return Device{"trigger", [a](bool d) { return std::vector<SDL_Event>{PadAxis(a, d ? 32767 : 0)}; }};
  };
  auto mouse = [](Uint8 b) { return Device{"mouse", [b](bool d) { return std::vector<SDL_Event>{MouseButton(b, d)}; }}; };
  return {
      {Button::Fire, {mouse(SDL_BUTTON_LEFT), trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), finger(Button::Fire)}},
      {Button::Aim, {mouse(SDL_BUTTON_RIGHT), trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT), finger(Button::Aim)}},
      {Button::Jump, {key(SDLK_SPACE), pad(SDL_CONTROLLER_BUTTON_A), finger(Button::Jump)}},
      {Button::Crouch, {key(SDLK_c), pad(SDL_CONTROLLER_BUTTON_B), finger(Button::Crouch)}},
      {Button::Use, {key(SDLK_f), pad(SDL_CONTROLLER_BUTTON_X), finger(Button::Use)}},
      {Button::CameraToggle, {key(SDLK_v), pad(SDL_CONTROLLER_BUTTON_Y), finger(Button::CameraToggle)}},
      {Button::Pause, {key(SDLK_ESCAPE), pad(SDL_CONTROLLER_BUTTON_START), finger(Button::Pause)}},
      {Button::Reload, {key(SDLK_r), pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT), finger(Button::Reload)}},
      {Button::Sprint, {key(SDLK_LSHIFT), pad(SDL_CONTROLLER_BUTTON_LEFTSTICK)}},
      {Button::Prone, {key(SDLK_z), pad(SDL_CONTROLLER_BUTTON_RIGHTSTICK)}},
      {Button::LeanLeft, {key(SDLK_q), pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)}},
      {Button::LeanRight, {key(SDLK_e), pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}},
  };
}

TEST(DeviceMapping, EveryDevicePressesAndReleasesTheSameButtonAndNoOther) {
  for (const ButtonCase& c : Cases()) {
    for (const Device& device : c.devices) {
      SCOPED_TRACE(std::string(touch::ButtonName(c.button)) + " by " + device.name);
      // Fresh input and mapping for each device, so a button left held by one cannot make the next
      // one pass or fail.
      touch::TouchInput input;
      touch::DeviceMapping mapping;
      for (const SDL_Event& e : device.press(true)) mapping.Handle(e, input, kScreen);
      // Events are fed between frames and read after BeginFrame. Reading earlier would show the
      // state from before the press.
      input.BeginFrame();
      EXPECT_TRUE(input.pressed(c.button));
      // Walks the whole button range, so a key bound twice or a finger that also lands on a
      // neighbouring button shows up by name.
      for (size_t b = 0; b < touch::kButtonCount; ++b) {
        if (static_cast<Button>(b) != c.button) {
          EXPECT_FALSE(input.held(static_cast<Button>(b))) << touch::ButtonName(static_cast<Button>(b));
        }
      }
      for (const SDL_Event& e : device.press(false)) mapping.Handle(e, input, kScreen);
      // The release needs a frame of its own: pressed and released are about the change in that
      // frame, held about the state during it.
      input.BeginFrame();
      EXPECT_TRUE(input.released(c.button));
      EXPECT_FALSE(input.held(c.button));
    }
  }
}

// Full forward, full right, and back to rest, by each device.
TEST(DeviceMapping, KeysStickAndOnScreenStickGiveTheSameMovement) {
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(kScreen);
  struct Way {
    std::string name;
    std::vector<SDL_Event> forward, right, rest;
  };
  // Screen y grows downwards, so the top of the stick, the centre with the radius taken off y, is
  // full forward.
  const engine::Vec2 c = layout.stickCentre;
  const float r = layout.stickRadius;
  // The steps of a way build on each other. Going right also lets go of forward: the keyboard
  // lifts W, the controller zeroes its Y axis, and the finger slides back to the centre's height.
  // That is why MoveY must fall to 0 in the second step.
  const std::vector<Way> ways = {
      {"keyboard", {Key(SDLK_w, true)}, {Key(SDLK_w, false), Key(SDLK_d, true)}, {Key(SDLK_d, false)}},
      {"controller",
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767)},
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)},
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0)}},
      {"touch",
       {Finger(SDL_FINGERDOWN, 3, c + engine::Vec2{0, -r})},
       {Finger(SDL_FINGERMOTION, 3, c + engine::Vec2{2 * r, 0})},  // past the rim still reads 1
       {Finger(SDL_FINGERUP, 3, c + engine::Vec2{2 * r, 0})}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    touch::TouchInput input;
    touch::DeviceMapping mapping;
    // Feeds one step's events into a single frame. Input and mapping live on across the three
    // calls, so keys, axes and the finger keep their state from step to step.
    auto feed = [&](const std::vector<SDL_Event>& events) {
      for (const SDL_Event& e : events) mapping.Handle(e, input, kScreen);
      input.BeginFrame();
    };
    feed(way.forward);
    EXPECT_NEAR(input.axis(Axis::MoveY), 1, 1e-4);
    EXPECT_NEAR(input.axis(Axis::MoveX), 0, 1e-4);
    feed(way.right);
    EXPECT_NEAR(input.axis(Axis::MoveX), 1, 1e-4);
    EXPECT_NEAR(input.axis(Axis::MoveY), 0, 1e-4);
    feed(way.rest);
    EXPECT_NEAR(input.axis(Axis::MoveX), 0, 1e-4);
    EXPECT_NEAR(input.axis(Axis::MoveY), 0, 1e-4);
  }
}

TEST(DeviceMapping, ControllerStickDeadZoneHoldsStill) {
  touch::TouchInput input;
  touch::DeviceMapping mapping;
  mapping.Handle(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 4000), input, kScreen);  // about 0.12
  input.BeginFrame();
  // Compared exactly: inside the dead zone the axis must be zero, since even a tiny leftover would
  // make the player creep.
  EXPECT_EQ(input.axis(Axis::MoveX), 0);
}

// Right and up by mouse (pointer locked), right stick and a drag in the look area: the same
// signs on "Mouse X" / "Mouse Y", scaled by the sensitivity and flipped by invert.
TEST(DeviceMapping, LookFromMouseStickAndDragAgreeAndFollowTheTuning) {
  // On this screen the point is 896, 216. It has to stay clear of the stick and the buttons, or
  // the finger would press those instead of turning the view.
  const engine::Vec2 lookPoint{kScreen.x * 0.7f, kScreen.y * 0.3f};
  for (const bool invert : {false, true}) {
    for (const float sensitivity : {1.0f, 2.0f}) {
      std::vector<engine::Vec2> looks;
      // Mouse, stick and finger in that order, which is also their index in looks. With two invert
      // settings and two sensitivities this makes twelve separate runs.
      for (int device = 0; device < 3; ++device) {
        touch::TouchInput input;
        // Needed for the mouse run, since mouse motion does not turn the view while the pointer is
        // free.
        input.SetPointerLocked(true);
        touch::DeviceMapping mapping;
        mapping.SetLookTuning(sensitivity, invert);
        if (device == 0) {
          SDL_Event e{};
          e.type = SDL_MOUSEMOTION;
          e.motion.xrel = 10;
          e.motion.yrel = -10;  // screen y down, so this is up
          mapping.Handle(e, input, kScreen);
        } else if (device == 1) {
          mapping.Handle(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), input, kScreen);
          mapping.Handle(PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32767), input, kScreen);
          // A stick held still sends no further events, so its look comes from elapsed time in
          // Tick. One tick of 1/60 s gives the per-second rate divided by 60, as expected below.
          mapping.Tick(input, 1.0f / 60);
        } else {
          // The finger has to go down in the look area first, so that the motion after it belongs
          // to a look drag. Its 10 pixels match the mouse movement above.
          mapping.Handle(Finger(SDL_FINGERDOWN, 9, lookPoint), input, kScreen);
          mapping.Handle(Finger(SDL_FINGERMOTION, 9, lookPoint + engine::Vec2{10, -10}, {10, -10}), input, kScreen);
        }
        input.BeginFrame();
        looks.push_back({input.axis(Axis::MouseX), input.axis(Axis::MouseY)});
      }
      // Invert turns only the vertical look. The horizontal expectations below do not mention it,
      // and x must stay positive either way.
      const float expectedY = invert ? -1.0f : 1.0f;
      EXPECT_NEAR(looks[0].x, 10 * touch::kMouseLookPerPixel * sensitivity, 1e-4);
      EXPECT_NEAR(looks[1].x, touch::kStickLookPerSecond / 60 * sensitivity, 1e-4);
      EXPECT_NEAR(looks[2].x, 10 * touch::kTouchLookPerPixel * sensitivity, 1e-3);
      for (const engine::Vec2& look : looks) {
        EXPECT_GT(look.x, 0);
        // Each device moves equally far right and up, so the ratio is 1, or -1 when inverted,
        // whatever the device's scale or the sensitivity. Twice the sensitivity doubles both parts
        // and leaves the ratio alone.
        EXPECT_NEAR(look.y / look.x, expectedY, 1e-3) << "invert " << invert;
      }
    }
  }
}

TEST(DeviceMapping, MouseLooksOnlyWhileThePointerIsLockedAndIgnoresTouchCopies) {
  touch::TouchInput input;
  touch::DeviceMapping mapping;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 10;
  mapping.Handle(e, input, kScreen);
  input.BeginFrame();
  EXPECT_EQ(input.axis(Axis::MouseX), 0) << "an unlocked pointer moves over the screens";
  // With the pointer locked, the same 10-pixel motion would now turn the view, so a zero below can
  // only come from the touch mark set on the event.
  input.SetPointerLocked(true);
  // SDL gives this id to mouse events it makes up from touches. The fingers already arrive as
  // finger events, so taking the copies too would count a touch twice, and a tap anywhere would
  // fire.
  e.motion.which = SDL_TOUCH_MOUSEID;
  mapping.Handle(e, input, kScreen);
  SDL_Event click = MouseButton(SDL_BUTTON_LEFT, true);
  click.button.which = SDL_TOUCH_MOUSEID;
  mapping.Handle(click, input, kScreen);
  input.BeginFrame();
  EXPECT_EQ(input.axis(Axis::MouseX), 0);
  EXPECT_FALSE(input.held(Button::Fire));
}

TEST(DeviceMapping, WheelZoomsByNotches) {
  touch::TouchInput input;
  touch::DeviceMapping mapping;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // Two notches in one event must both count, giving twice the amount of one notch.
  e.wheel.y = 2;
  mapping.Handle(e, input, kScreen);
  input.BeginFrame();
  EXPECT_NEAR(input.axis(Axis::ScrollWheel), 2 * touch::kWheelPerNotch, 1e-6);
}

// Two fingers at once: one on the stick, one holding fire; lifting one leaves the other.
TEST(DeviceMapping, FingersAreTrackedApart) {
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(kScreen);
  touch::TouchInput input;
  touch::DeviceMapping mapping;
  // Finger 1 pushes the stick to its top edge and finger 2 presses fire before the same frame
  // begins, so both must show in it together.
  mapping.Handle(Finger(SDL_FINGERDOWN, 1, layout.stickCentre + engine::Vec2{0, -layout.stickRadius}), input, kScreen);
  mapping.Handle(Finger(SDL_FINGERDOWN, 2, ButtonCentre(Button::Fire)), input, kScreen);
  input.BeginFrame();
  EXPECT_TRUE(input.held(Button::Fire));
  EXPECT_NEAR(input.axis(Axis::MoveY), 1, 1e-4);
  // Only finger 1 lifts. Finger 2 sends nothing new, so fire must stay held from its earlier press
  // while the stick falls back to rest.
  mapping.Handle(Finger(SDL_FINGERUP, 1, layout.stickCentre), input, kScreen);
  input.BeginFrame();
  EXPECT_TRUE(input.held(Button::Fire));
  EXPECT_NEAR(input.axis(Axis::MoveY), 0, 1e-4);
  EXPECT_TRUE(mapping.touchSeen());
}

// Outside live play the window hides the on-screen controls: a finger where a control would be
// presses nothing, moves nothing and turns nothing, and hiding them lets go of what fingers held.
TEST(DeviceMapping, HiddenOnScreenControlsTakeNoFingerAndLetGoOfHeldOnes) {
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(kScreen);
  const engine::Vec2 stickTop = layout.stickCentre + engine::Vec2{0, -layout.stickRadius};
  engine::Vec2 lookPoint{0, 0};
  for (float x = kScreen.x / 2; x < kScreen.x && !layout.InLookArea(lookPoint); x += 16) lookPoint = {x, kScreen.y / 3};
  ASSERT_TRUE(layout.InLookArea(lookPoint)) << "no look area found";
  struct Touch {
    const char* name;
    engine::Vec2 at;
  };
  const std::vector<Touch> touches = {
      {"fire button", ButtonCentre(Button::Fire)}, {"pause button", ButtonCentre(Button::Pause)},
      {"stick", stickTop}, {"look area", lookPoint}};
  auto anythingFed = [](const touch::TouchInput& input) {
    for (size_t b = 0; b < touch::kButtonCount; ++b) {
      if (input.held(static_cast<Button>(b))) return true;
    }
    return input.axis(Axis::MoveX) != 0 || input.axis(Axis::MoveY) != 0 || input.axis(Axis::MouseX) != 0 ||
           input.axis(Axis::MouseY) != 0;
  };
  for (const Touch& t : touches) {
    SCOPED_TRACE(t.name);
    {
      // Hidden before the finger lands.
      touch::TouchInput input;
      touch::DeviceMapping mapping;
      mapping.ShowOnScreenControls(false, input);
      mapping.Handle(Finger(SDL_FINGERDOWN, 4, t.at), input, kScreen);
      mapping.Handle(Finger(SDL_FINGERMOTION, 4, t.at + engine::Vec2{30, -30}, {30, -30}), input, kScreen);
      input.BeginFrame();
      EXPECT_FALSE(anythingFed(input));
      EXPECT_TRUE(mapping.touchSeen());
      EXPECT_FALSE(mapping.onScreenControlsShown());
      mapping.ShowOnScreenControls(true, input);
      EXPECT_TRUE(mapping.onScreenControlsShown());
      mapping.Handle(Finger(SDL_FINGERUP, 4, t.at), input, kScreen);
      input.BeginFrame();
      EXPECT_FALSE(anythingFed(input)) << "the finger that landed on nothing took something on its way up";
    }
    {
      // Hidden while the finger holds the control: let go at once, the lift changes nothing.
      touch::TouchInput input;
      touch::DeviceMapping mapping;
      mapping.Handle(Finger(SDL_FINGERDOWN, 4, t.at), input, kScreen);
      input.BeginFrame();
      mapping.ShowOnScreenControls(false, input);
      input.BeginFrame();
      input.BeginFrame();
      EXPECT_FALSE(anythingFed(input));
      mapping.Handle(Finger(SDL_FINGERUP, 4, t.at), input, kScreen);
      input.BeginFrame();
      EXPECT_FALSE(anythingFed(input));
    }
  }
}

}  // namespace
