// The pointer in the window, driven by SDL events as a player's mouse and keyboard make them: it
// is taken by a click into the view only while a mission runs with no panel open, every panel
// that opens gives it back, and a click beside a button never traps it, so the next click on a
// button still works.

#include <SDL.h>

#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/level_controller.h"
#include "platform/engine/ui/widgets.h"
#include "platform/touch/touch_input.h"
#include "tests/window_gl/window_fixture.h"

namespace {

constexpr float kWidth = 1280, kHeight = 720;
const engine::Vec2 kScreen{kWidth, kHeight};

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

void PushKey(SDL_Keycode key, Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

class PointerLock : public windowtest::WindowTest {
 protected:
  void Open(const std::string& scene) {
    UseProjectContent();
    Start(scene);
    OpenWindow();
    Draw(3);
  }
  touch::TouchInput& input() { return touch::Input(runtime()); }
  engine::Vec2 CentreOf(const std::string& path) {
    const auto r = Object(path).GetComponent<engine::UiRect>()->ScreenRect(kScreen);
    return (r.min + r.max) * 0.5f;
  }
  // Just left of the button, where no button takes the press.
  engine::Vec2 BesideOf(const std::string& path) {
    const auto r = Object(path).GetComponent<engine::UiRect>()->ScreenRect(kScreen);
    const engine::Vec2 at{r.min.x - 12, (r.min.y + r.max.y) * 0.5f};
    EXPECT_EQ(engine::ui::ButtonAt(runtime(), at, kScreen), nullptr) << path << ": the point beside it is a button";
    return at;
  }
  // A point of the screen with no button: the first of a coarse grid.
  engine::Vec2 EmptySpace() {
    for (float y = 40; y < kHeight; y += 80) {
      for (float x = 40; x < kWidth; x += 80) {
        if (!engine::ui::ButtonAt(runtime(), {x, y}, kScreen)) return {x, y};
      }
    }
    ADD_FAILURE() << "no empty space on " << runtime().activeSceneName();
    return {0, 0};
  }
  void Click(engine::Vec2 at, int frames = 2) {
    PushClick(at);
    Draw(frames);
  }
  void Key(SDL_Keycode key) {
    PushKey(key, SDL_KEYDOWN);
    Draw(1);
    PushKey(key, SDL_KEYUP);
    Draw(1);
  }
  game::GameController& controller() { return Get<game::GameController>("GameController"); }
  bool Shown(const std::string& path) { return runtime().Find(path) != nullptr; }
  // A click into the middle of the view, where the crosshair is.
  void ClickIntoView() { Click({kWidth / 2, kHeight / 2 + 60}); }
};

struct MenuCase {
  const char* scene;
  const char* button;  // pressed after the click on empty space
  const char* shows;   // the object that button shows, or "" when it loads a scene
  const char* loads;   // the scene it loads, or ""
};

TEST_F(PointerLock, AClickOnEmptySpaceOfEveryMenuLeavesThePointerFreeAndTheNextButtonWorks) {
  const std::vector<MenuCase> cases = {
      {"MainMenu", "Canvas/SettingsButton", "Canvas/SettingsPanel", ""},
      {"gunstore", "Canvas/NextButton", "", "LevelSelection"},
      {"LevelSelection", "Canvas/Levels/Lv0", "", ""},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.scene);
    Restart();
    Open(c.scene);
    Click(EmptySpace());
    EXPECT_FALSE(input().pointerLocked());
    Click(CentreOf(c.button));
    EXPECT_FALSE(input().pointerLocked());
    if (*c.shows) {
      EXPECT_TRUE(Shown(c.shows));
    }
    if (*c.loads) {
      RunUntil([&] { return runtime().activeSceneName() == c.loads; }, 30);
      EXPECT_EQ(runtime().activeSceneName(), c.loads);
    }
    if (std::string(c.scene) == "LevelSelection") {
      EXPECT_TRUE(Object("Canvas/PlayButton").GetComponent<engine::Button>()->interactable);
    }
    window_.reset();
  }
}

class MissionPointer : public PointerLock {
 protected:
  void SetUp() override {
    PointerLock::SetUp();
    runtime().keys().SetInt("Level", 0);
    Open("ShootingAlly");
  }
};

TEST_F(MissionPointer, AClickIntoTheViewTakesThePointerInLivePlayAndEscPausesAndFreesIt) {
  ClickIntoView();
  ASSERT_TRUE(input().pointerLocked()) << "live play: the view takes the pointer";
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(input().pointerLocked());
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  Draw(1);
  EXPECT_EQ(runtime().clock().timeScale(), 0);

  // Beside the pause panel's buttons: the pointer stays free and the panel stays.
  for (const char* b : {"Canvas/PausePanel/ResumeButton", "Canvas/PausePanel/ReplayButton", "Canvas/PausePanel/HomeButton"}) {
    Click(BesideOf(b));
    EXPECT_FALSE(input().pointerLocked()) << b;
  }
  EXPECT_TRUE(Shown("Canvas/PausePanel"));

  // Esc backs out of the settings panel first, then resumes.
  Click(CentreOf("Canvas/PausePanel/SettingsButton"));
  ASSERT_TRUE(Shown("Canvas/PausePanel/SettingsPanel"));
  Click(BesideOf("Canvas/PausePanel/SettingsPanel/BackButton"));
  EXPECT_FALSE(input().pointerLocked());
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Shown("Canvas/PausePanel/SettingsPanel"));
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(runtime().clock().timeScale(), 1);

  // The resume button works after clicks beside it, and live play can take the pointer again.
  Key(SDLK_ESCAPE);
  ASSERT_TRUE(Shown("Canvas/PausePanel"));
  Click(BesideOf("Canvas/PausePanel/ResumeButton"));
  Click(CentreOf("Canvas/PausePanel/ResumeButton"));
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  ClickIntoView();
  EXPECT_TRUE(input().pointerLocked());
}

TEST_F(MissionPointer, TheFailPanelFreesThePointerItsButtonsWorkAndEscBehindItChangesNothing) {
  ClickIntoView();
  ASSERT_TRUE(input().pointerLocked());
  controller().levelFail();
  for (int i = 0; i < 200 && !Shown("Canvas/FailPanel"); ++i) Draw(1);
  ASSERT_TRUE(Shown("Canvas/FailPanel"));
  EXPECT_FALSE(input().pointerLocked()) << "the mission is over: the pointer is the player's";
  Draw(30);  // the freeze behind the panel
  ASSERT_EQ(runtime().clock().timeScale(), 0);

  Key(SDLK_ESCAPE);
  Draw(2);
  EXPECT_EQ(runtime().clock().timeScale(), 0) << "Esc behind a result panel changes no time scale";
  EXPECT_FALSE(Shown("Canvas/PausePanel"));

  for (const char* b : {"Canvas/FailPanel/ReplayButton", "Canvas/FailPanel/MenuButton", "Canvas/FailPanel/HomeButton"}) {
    Click(BesideOf(b));
    EXPECT_FALSE(input().pointerLocked()) << b;
  }
  Click(CentreOf("Canvas/FailPanel/ReplayButton"), 3);
  // RETRY loads the mission again: a fresh controller, running.
  EXPECT_FALSE(controller().isFinishedLevel);
  EXPECT_EQ(runtime().clock().timeScale(), 1);
}

TEST_F(MissionPointer, TheSuccessPanelFreesThePointerAndEscBehindItChangesNothing) {
  ClickIntoView();
  ASSERT_TRUE(input().pointerLocked());
  game::GameManager::Instance().KilledEnemiesCount = controller().killTarget();
  for (int i = 0; i < 200 && !Shown("Canvas/SuccessPanel"); ++i) Draw(1);
  ASSERT_TRUE(Shown("Canvas/SuccessPanel"));
  EXPECT_FALSE(input().pointerLocked());
  Draw(30);
  Key(SDLK_ESCAPE);
  Draw(2);
  EXPECT_EQ(runtime().clock().timeScale(), 0);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  for (const char* b : {"Canvas/SuccessPanel/NextButton", "Canvas/SuccessPanel/HomeButton"}) {
    Click(BesideOf(b));
    EXPECT_FALSE(input().pointerLocked()) << b;
  }
  Click(CentreOf("Canvas/SuccessPanel/NextButton"), 3);
  RunUntil([&] { return runtime().activeSceneName() == "LevelSelection"; }, 30);
  EXPECT_EQ(runtime().activeSceneName(), "LevelSelection");
}

TEST_F(MissionPointer, TheHealthButtonAnswersItsKeyInLivePlayAndAnAdPanelFreesThePointer) {
  ClickIntoView();
  ASSERT_TRUE(input().pointerLocked());
  EXPECT_NE(engine::ui::Text(runtime(), "Canvas/WatchVideoButton/Text").find("[H]"), std::string::npos)
      << "the key is shown on the button";
  Key(SDLK_h);
  Draw(2);
  EXPECT_TRUE(game::GameManager::Instance().IsForHealth) << "H presses \"+ HEALTH\"";
  // The stand-in networks may still be loading their first video: ask again until one shows.
  for (int tries = 0; tries < 10 && !runtime().Find("AdTestPanel"); ++tries) {
    Draw(60);
    if (!runtime().Find("AdTestPanel")) {
      ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/WatchVideoButton"));
    }
    Draw(2);
  }
  ASSERT_NE(runtime().Find("AdTestPanel"), nullptr) << "the rewarded video's panel is up";
  EXPECT_FALSE(input().pointerLocked()) << "an ad panel gives the pointer back";
  ClickIntoView();
  EXPECT_FALSE(input().pointerLocked()) << "a click on the ad panel takes nothing";
}

TEST_F(MissionPointer, TheKeyOfAButtonUnderThePausePanelPressesNothing) {
  Key(SDLK_ESCAPE);
  ASSERT_TRUE(Shown("Canvas/PausePanel"));
  Key(SDLK_h);
  Draw(2);
  EXPECT_FALSE(game::GameManager::Instance().IsForHealth);
}

}  // namespace
