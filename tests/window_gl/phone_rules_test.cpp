// The window's rules for phones, driven by SDL events as a device makes them: the on-screen
// controls are drawn and touched only in live play; losing the pointer lock in live play pauses
// as Esc does; a window taller than wide is covered by the "turn your phone" line, which keeps
// the player's input from the game until the window is wider than tall again.

#include <SDL.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ui/widgets.h"
#include "platform/touch/touch_controls.h"
#include "platform/touch/touch_input.h"
#include "platform/window/portrait_cover.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

class PhoneRules : public windowtest::WindowTest {
 protected:
  void Open(const std::string& scene) {
    UseProjectContent();
    runtime().keys().SetInt("Level", 0);
    Start(scene);
    OpenWindow();
    Draw(3);
  }
  touch::TouchInput& input() { return touch::Input(runtime()); }
  engine::Vec2 Screen() {
    return {static_cast<float>(window_->glWindow().width()), static_cast<float>(window_->glWindow().height())};
  }
  void PushFinger(Uint32 type, SDL_FingerID id, engine::Vec2 at) {
    const engine::Vec2 screen = Screen();
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / screen.x;
    e.tfinger.y = at.y / screen.y;
    SDL_PushEvent(&e);
  }
  void Tap(engine::Vec2 at, SDL_FingerID id = 5) {
    PushFinger(SDL_FINGERDOWN, id, at);
    PushFinger(SDL_FINGERUP, id, at);
    Draw(2);
  }
  void PushClick(engine::Vec2 at) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<Sint32>(at.x);
      e.button.y = static_cast<Sint32>(at.y);
      SDL_PushEvent(&e);
    }
  }
  void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = SDL_GetWindowID(window_->glWindow().sdlWindow());
    SDL_PushEvent(&e);
  }
  void PushKey(SDL_Keycode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = key;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      SDL_PushEvent(&e);
    }
  }
  engine::Vec2 CentreOf(const std::string& path) {
    const auto r = Object(path).GetComponent<engine::UiRect>()->ScreenRect(Screen());
    return (r.min + r.max) * 0.5f;
  }
  bool Shown(const std::string& path) { return runtime().Find(path) != nullptr; }
  bool Paused() { return Shown("Canvas/PausePanel") && runtime().clock().timeScale() == 0; }
  void TakePointer() {
    const engine::Vec2 s = Screen();
    PushClick({s.x / 2, s.y / 2 + 60});
    Draw(2);
  }
  // How much brighter the on-screen stick's rim is than in `before`, on average round it.
  int StickRimBrightening(const engine::Pixels& before, const engine::Pixels& after) {
    const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(Screen());
    int sum = 0, n = 0;
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / 16;
      const int x = static_cast<int>(layout.stickCentre.x + std::cos(a) * layout.stickRadius);
      const int y = static_cast<int>(layout.stickCentre.y + std::sin(a) * layout.stickRadius);
      sum += windowtest::Brightness(after.At(x, y)) - windowtest::Brightness(before.At(x, y));
      ++n;
    }
    return sum / n;
  }
  // Resizes the window and draws until its drawable has that size.
  void Resize(int w, int h) {
    SDL_SetWindowSize(window_->glWindow().sdlWindow(), w, h);
    for (int i = 0; i < 60 && (window_->glWindow().width() != w || window_->glWindow().height() != h); ++i) {
      Draw(1);
      SDL_Delay(5);
    }
    ASSERT_EQ(window_->glWindow().width(), w);
    ASSERT_EQ(window_->glWindow().height(), h);
    Draw(2);
  }
};

engine::Vec2 FireButtonOn(const engine::Vec2& screen) {
  for (const auto& b : touch::LayOutOnScreenControls(screen).buttons) {
    if (b.button == touch::Button::Fire) return b.centre;
  }
  ADD_FAILURE() << "no on-screen fire button";
  return {0, 0};
}

TEST_F(PhoneRules, OnScreenControlsAreDrawnAndTouchedInLivePlayOnly) {
  Open("ShootingAlly");
  const engine::Pixels beforeTouch = Draw(1);
  // A finger in live play: the controls appear and the fire button fires.
  PushFinger(SDL_FINGERDOWN, 1, FireButtonOn(Screen()));
  Draw(1);
  EXPECT_TRUE(input().held(touch::Button::Fire));
  EXPECT_TRUE(window_->devices().onScreenControlsShown());
  EXPECT_GT(StickRimBrightening(beforeTouch, window_->lastFrame()), 60) << "the stick is not drawn in live play";
  PushFinger(SDL_FINGERUP, 1, FireButtonOn(Screen()));
  Draw(1);

  // Paused: the same finger finds no controls, and none are drawn.
  PushKey(SDLK_ESCAPE);
  Draw(2);
  ASSERT_TRUE(Paused());
  const engine::Pixels pausedBefore = Draw(1);
  PushFinger(SDL_FINGERDOWN, 2, FireButtonOn(Screen()));
  Draw(1);
  EXPECT_FALSE(input().held(touch::Button::Fire));
  EXPECT_FALSE(window_->devices().onScreenControlsShown());
  EXPECT_LT(StickRimBrightening(pausedBefore, window_->lastFrame()), 10) << "the stick is drawn over the pause panel";
  PushFinger(SDL_FINGERUP, 2, FireButtonOn(Screen()));
  Draw(1);

  // Resumed: back again.
  PushKey(SDLK_ESCAPE);
  Draw(2);
  ASSERT_FALSE(Paused());
  EXPECT_TRUE(window_->devices().onScreenControlsShown());
}

// A player who touched the controls in a mission and went back to the menu sees the menu as it
// was before any finger: no stick or buttons over its own.
TEST_F(PhoneRules, AfterAMissionsFingerTheMenuShowsNoControlsOverItsButtons) {
  Open("MainMenu");
  const engine::Pixels untouched = Draw(1);
  Start("ShootingAlly");
  Draw(3);
  Tap(FireButtonOn(Screen()));
  ASSERT_TRUE(window_->devices().onScreenControlsShown());
  Start("MainMenu");
  Draw(3);
  EXPECT_TRUE(window_->devices().touchSeen());
  EXPECT_FALSE(window_->devices().onScreenControlsShown());
  EXPECT_LT(StickRimBrightening(untouched, window_->lastFrame()), 10);
}

TEST_F(PhoneRules, LosingThePointerLockInLivePlayPausesAsEscDoes) {
  struct Loss {
    const char* name;
    std::function<void()> lose;
  };
  const std::vector<Loss> losses = {
      {"focus lost while locked",
       [this] {
         PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
         Draw(2);
         PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
       }},
      {"relative mouse mode dropped", [] { SDL_SetRelativeMouseMode(SDL_FALSE); }},
      {"the page says the lock is gone", [this] { window_->PointerLockLost(); }},
  };
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.name);
    Restart();
    Open("ShootingAlly");
    TakePointer();
    ASSERT_TRUE(input().pointerLocked());
    if (std::string(loss.name) == "relative mouse mode dropped" && !SDL_GetRelativeMouseMode()) {
      window_.reset();
      continue;  // this display refused relative mode, so there is nothing to drop
    }
    Draw(3);
    ASSERT_FALSE(Paused()) << "paused before the lock was lost";
    loss.lose();
    Draw(3);
    EXPECT_TRUE(Paused());
    EXPECT_FALSE(input().pointerLocked());
    // Esc's way out still works.
    PushKey(SDLK_ESCAPE);
    Draw(2);
    EXPECT_FALSE(Paused());
    window_.reset();
  }
}

TEST_F(PhoneRules, WithoutALockLosingFocusPressesNothing) {
  Open("ShootingAlly");
  PushKey(SDLK_ESCAPE);
  Draw(2);
  ASSERT_TRUE(Paused());
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Draw(2);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window_->PointerLockLost();
  Draw(3);
  EXPECT_TRUE(Paused()) << "a stray pause press resumed the game";
}

TEST_F(PhoneRules, APortraitWindowIsCoveredAndSwallowsInputUntilItIsLandscapeAgain) {
  Open("MainMenu");
  Resize(400, 700);
  EXPECT_TRUE(window_->portraitCovered());
  const engine::Pixels& frame = window_->lastFrame();
  // The cover's colour at the corners; white text across the middle.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{397, 697}, std::pair{200, 60}}) {
    EXPECT_LT(windowtest::ColourDistance(frame.At(x, y), {12, 14, 18, 255}), 6) << x << "," << y;
  }
  int white = 0;
  for (int y = 330; y < 370; ++y) {
    for (int x = 0; x < 400; ++x) white += windowtest::Brightness(frame.At(x, y)) > 600;
  }
  EXPECT_GT(white, 40) << "no line of text in the middle";

  // Clicks, taps and keys on the settings button reach nothing under the cover.
  const engine::Vec2 settings = CentreOf("Canvas/SettingsButton");
  PushClick(settings);
  Draw(2);
  Tap(settings);
  EXPECT_FALSE(Shown("Canvas/SettingsPanel"));

  Resize(1280, 720);
  EXPECT_FALSE(window_->portraitCovered());
  PushClick(CentreOf("Canvas/SettingsButton"));
  Draw(2);
  EXPECT_TRUE(Shown("Canvas/SettingsPanel")) << "landscape again: the button works";
}

}  // namespace
