// Losing the window's focus stops game time and pauses the sound; focus back resumes both, and
// the time scale is left as the game set it.

#include <gtest/gtest.h>

#include <SDL_events.h>

#include "platform/touch/touch_input.h"
#include "platform/window/focus_gate.h"
#include "tests/support/engine_fixture.h"

namespace {

// Drives a FocusGate with hand-made SDL events and direct calls, then reads the runtime's clock,
// sound and input. Frames are asked of the gate and not of the runtime, which lets the gate hold
// them back while the focus is away. Handle's result tells whether the gate took the event.
SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

class FocusTest : public testsupport::EngineTest {
 protected:
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) gate.StepFrame(runtime(), kFrameTime);
  }
  window::FocusGate gate;
};

TEST_F(FocusTest, FocusLostFreezesTimeAndSoundAndFocusBackResumesBoth) {
  WriteScene("Empty", R"({"objects": [{"name": "Thing"}]})");
  Start("Empty");
  Step(10);
  const double before = runtime().clock().time();
  const uint64_t framesBefore = runtime().clock().frameCount();
  // Had no time passed yet, the equal times below would prove nothing.
  ASSERT_GT(before, 0);

  EXPECT_TRUE(gate.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), runtime()));
  Step(30);
  EXPECT_EQ(runtime().clock().time(), before);
  EXPECT_EQ(runtime().clock().frameCount(), framesBefore);
  EXPECT_TRUE(audio().outputPaused());
  // Time stands still with the scale at 1, so the stop is not made through the scale, which stays
  // the game's own.
  EXPECT_EQ(runtime().clock().timeScale(), 1.0f);

  EXPECT_TRUE(gate.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), runtime()));
  EXPECT_FALSE(audio().outputPaused());
  Step(6);
  // Only the six steps since the focus came back count; the 30 asked for without it are not made
  // up.
  EXPECT_NEAR(runtime().clock().time(), before + 6 * kFrameTime, 1e-6);
}

TEST_F(FocusTest, AFrozenPanelStaysFrozenWhenFocusReturns) {
  WriteScene("Empty", R"({"objects": [{"name": "Thing"}]})");
  Start("Empty");
  runtime().clock().SetTimeScale(0);  // as a pause panel does
  Step(2);
  const double frozen = runtime().clock().time();
  gate.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), runtime());
  EXPECT_FALSE(gate.focused());
  // Minimising and restoring count as losing and regaining focus. Coming back must not write 1
  // over the panel's 0.
  gate.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED), runtime());
  Step(10);
  EXPECT_EQ(runtime().clock().timeScale(), 0.0f);
  EXPECT_EQ(runtime().clock().time(), frozen);
  // Unscaled time ignores the scale, so it shows that frames ran although time() did not move.
  EXPECT_GT(runtime().clock().unscaledTime(), 0);
}

TEST_F(FocusTest, HeldButtonsAreLetGoWhenFocusGoes) {
  WriteScene("Empty", R"({"objects": [{"name": "Thing"}]})");
  Start("Empty");
  touch::TouchInput& input = touch::Input(runtime());
  input.SetButton(touch::Button::Fire, true);
  input.FeedAxis(touch::Axis::MoveY, 1);
  Step(1);
  // The button must be seen held first, or finding it up at the end would say nothing about the
  // gate.
  ASSERT_TRUE(input.held(touch::Button::Fire));
  input.SetPointerLocked(true);
  gate.LoseFocus(runtime());
  EXPECT_FALSE(input.pointerLocked()) << "the pointer goes back to the desktop";
  gate.RegainFocus(runtime());
  // A frame after the focus is back shows that neither the button nor the stick comes back with
  // it.
  Step(1);
  EXPECT_FALSE(input.held(touch::Button::Fire));
  EXPECT_EQ(input.axis(touch::Axis::MoveY), 0);
}

TEST_F(FocusTest, OtherWindowEventsAreNotTaken) {
  EXPECT_FALSE(gate.Handle(WindowEvent(SDL_WINDOWEVENT_RESIZED), runtime()));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(gate.Handle(key, runtime()));
  EXPECT_TRUE(gate.focused());
}

}  // namespace
