// Mouse and finger drags reach the widgets' drag surfaces: on the main menu a drag across the
// empty screen turns the soldier on show, as the gun store's drag turns its gun. Presses on
// buttons press them and never start a drag; a click on an empty 3D view takes the pointer only
// while the game allows the lock, and a finger never takes it.

#include <gtest/gtest.h>

#include <SDL_events.h>
#include <SDL_touch.h>

#include "platform/engine/ui/widgets.h"
#include "platform/touch/touch_input.h"
#include "platform/window/pointer_router.h"
#include "tests/support/game_fixture.h"

namespace {

const engine::Vec2 kScreen{1280, 720};
// Left of the menu's buttons and below its title: only the drag surface is there.
const engine::Vec2 kEmpty{100, 420};

SDL_Event MouseButton(Uint32 type, engine::Vec2 at, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = static_cast<Sint32>(at.x);
  e.button.y = static_cast<Sint32>(at.y);
  return e;
}

SDL_Event MouseMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// Finger positions and motion are fractions of the window, as SDL reports them.
SDL_Event Finger(Uint32 type, SDL_FingerID id, engine::Vec2 at, engine::Vec2 delta = {0, 0}) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = at.x / kScreen.x;
  e.tfinger.y = at.y / kScreen.y;
  e.tfinger.dx = delta.x / kScreen.x;
  e.tfinger.dy = delta.y / kScreen.y;
  return e;
}

// A scene of the test's own content folder.
class PointerTest : public testsupport::GameTest {
 protected:
  bool Feed(const SDL_Event& e) { return router.Handle(e, runtime(), kScreen); }
  window::PointerRouter router;
};

// The project's main menu.
class PointerRouterTest : public PointerTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseProjectContent();
    Start("MainMenu");
    RunFrames(2);
  }
  // One game frame, then the drags it took in, as the window runs them.
  void Frame() {
    RunFrames(1);
    router.DeliverDrags();
  }
  float ShowcaseYaw() { return Object("Showcase").transform().eulerAngles().y; }
  engine::Vec2 CentreOf(const char* path) {
    const engine::UiRect::Rect r = Object(path).GetComponent<engine::UiRect>()->ScreenRect(kScreen);
    return (r.min + r.max) * 0.5f;
  }
};

TEST_F(PointerRouterTest, AMouseDragAcrossTheMenuTurnsTheModelUntilTheRelease) {
  const float before = ShowcaseYaw();
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty)));
  EXPECT_TRUE(router.dragging());
  EXPECT_FALSE(touch::Input(runtime()).pointerLocked()) << "a drag surface is not the view";
  EXPECT_TRUE(Feed(MouseMotion(20, 5)));
  EXPECT_TRUE(Feed(MouseMotion(10, -5)));
  Frame();
  // -(30 px x speed 20 x 1/60 s) = -10 degrees of yaw.
  EXPECT_NEAR(ShowcaseYaw(), before - 10, 1e-3f);
  EXPECT_EQ(Object("Canvas/DragArea").GetComponent<engine::DragSurface>()->lastDelta, (engine::Vec2{30, 0}));

  // A frame without motion turns nothing.
  Frame();
  EXPECT_NEAR(ShowcaseYaw(), before - 10, 1e-3f);

  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONUP, kEmpty)));
  EXPECT_FALSE(router.dragging());
  EXPECT_FALSE(Feed(MouseMotion(40, 0)));
  Frame();
  EXPECT_NEAR(ShowcaseYaw(), before - 10, 1e-3f);
}

TEST_F(PointerRouterTest, AFingerDragTurnsTheModelAndEachFingerIsItsOwn) {
  const float before = ShowcaseYaw();
  EXPECT_TRUE(Feed(Finger(SDL_FINGERDOWN, 7, kEmpty)));
  EXPECT_TRUE(Feed(Finger(SDL_FINGERMOTION, 7, kEmpty + engine::Vec2{-15, 0}, {-15, 0})));
  // Another finger that never landed on the surface moves nothing.
  EXPECT_FALSE(Feed(Finger(SDL_FINGERMOTION, 8, kEmpty, {200, 0})));
  Frame();
  EXPECT_NEAR(ShowcaseYaw(), before + 5, 1e-2f);
  EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, 7, kEmpty)));
  EXPECT_FALSE(router.dragging());
}

TEST_F(PointerRouterTest, APressOnAButtonPressesItAndDragsNothing) {
  const float before = ShowcaseYaw();
  const engine::Vec2 settings = CentreOf("Canvas/SettingsButton");
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, settings)));
  EXPECT_FALSE(router.dragging());
  EXPECT_FALSE(Feed(MouseMotion(60, 0)));
  Frame();
  EXPECT_TRUE(Object("Canvas/SettingsPanel").activeInHierarchy());
  EXPECT_NEAR(ShowcaseYaw(), before, 1e-3f);
  // The right button is not a press.
  EXPECT_FALSE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty, SDL_BUTTON_RIGHT)));
}

TEST_F(PointerRouterTest, ADragSurfaceHiddenSinceThePressDragsNothing) {
  const float before = ShowcaseYaw();
  ASSERT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty)));
  Object("Canvas/DragArea").SetActive(false);
  Feed(MouseMotion(30, 0));
  Frame();
  EXPECT_NEAR(ShowcaseYaw(), before, 1e-3f);
}

TEST_F(PointerTest, AClickIntoAViewTakesThePointerOnlyWhileTheGameAllowsTheLock) {
  WriteScene("View", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
  Start("View");
  RunFrames(1);
  touch::TouchInput& input = touch::Input(runtime());
  // Nobody allowed it: the click is swallowed (no shot) and the pointer stays free.
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty)));
  EXPECT_FALSE(input.pointerLocked());

  // A frame of live play allows it until the next frame ends.
  input.AllowPointerLock();
  input.EndLockFrame();
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty)));
  EXPECT_TRUE(input.pointerLocked());
  // Locked, the buttons are the game's (fire): the router lets them through.
  EXPECT_FALSE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty)));

  // A frame without the allowance (a panel opened) frees the pointer as it ends.
  RunFrames(1);
  EXPECT_FALSE(input.pointerLocked());
  EXPECT_FALSE(input.pointerLockAllowed());
}

TEST_F(PointerTest, AFingerNeverTakesThePointer) {
  WriteScene("View", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
  Start("View");
  RunFrames(1);
  touch::Input(runtime()).AllowPointerLock();
  touch::Input(runtime()).EndLockFrame();
  EXPECT_FALSE(Feed(Finger(SDL_FINGERDOWN, 3, kEmpty))) << "the finger goes on to the on-screen controls";
  SDL_Event copy = MouseButton(SDL_MOUSEBUTTONDOWN, kEmpty);
  copy.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of the same touch
  EXPECT_FALSE(Feed(copy));
  EXPECT_FALSE(touch::Input(runtime()).pointerLocked());
}

}  // namespace
