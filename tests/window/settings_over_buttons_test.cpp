// The settings panel covers the screen it opens on: a press on its empty area reaches none of the
// buttons behind it (the pause panel's in a mission, the main menu's and its drag surface on the
// menu), at 16:9 and at 19.5:9.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/widgets.h"
#include "tests/support/game_fixture.h"

namespace {

struct Screen {
  const char* name;
  engine::Vec2 size;
};

const std::vector<Screen> kScreens = {{"16:9", {1280, 720}}, {"19.5:9", {2340, 1080}}};

class SettingsOverButtonsTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseProjectContent();
  }
  engine::Button* ButtonOf(const std::string& path) { return Object(path).GetComponent<engine::Button>(); }
  engine::Vec2 CentreOf(engine::Button* button, const engine::Vec2& screen) {
    const engine::UiRect::Rect r = button->GetComponent<engine::UiRect>()->ScreenRect(screen);
    return (r.min + r.max) * 0.5f;
  }
  // Every listed button takes a press at its centre while the panel is closed, and none does
  // once it is open.
  void CheckCovered(const std::vector<std::string>& behind, const std::string& settingsButton,
                    const std::string& settingsPanel) {
    std::vector<engine::Button*> buttons;
    for (const std::string& path : behind) buttons.push_back(ButtonOf(path));
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(screen.name);
      for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(engine::ui::ButtonAt(runtime(), CentreOf(buttons[i], screen.size), screen.size), buttons[i])
            << behind[i] << " with the settings closed";
      }
    }
    ASSERT_TRUE(engine::ui::Press(runtime(), settingsButton));
    RunFrames(1);
    ASSERT_TRUE(Object(settingsPanel).activeInHierarchy());
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(screen.name);
      for (size_t i = 0; i < buttons.size(); ++i) {
        const engine::Vec2 centre = CentreOf(buttons[i], screen.size);
        EXPECT_EQ(engine::ui::ButtonAt(runtime(), centre, screen.size), nullptr) << behind[i] << " under the settings";
        EXPECT_EQ(engine::ui::DragSurfaceAt(runtime(), centre, screen.size), nullptr) << behind[i];
      }
    }
  }
};

TEST_F(SettingsOverButtonsTest, InAMissionThePausePanelsButtonsAreCovered) {
  Start("ShootingAlly");
  RunFrames(2);
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/Crosshair/PauseButton"));
  RunFrames(1);
  CheckCovered({"Canvas/PausePanel/ResumeButton", "Canvas/PausePanel/ReplayButton", "Canvas/PausePanel/HomeButton"},
               "Canvas/PausePanel/SettingsButton", "Canvas/PausePanel/SettingsPanel");
}

TEST_F(SettingsOverButtonsTest, OnTheMainMenuItsButtonsAndDragSurfaceAreCovered) {
  Start("MainMenu");
  RunFrames(2);
  const engine::Vec2 empty{100, 420};  // only the menu's drag surface is there
  ASSERT_NE(engine::ui::DragSurfaceAt(runtime(), empty, kScreens[0].size), nullptr);
  CheckCovered({"Canvas/PlayButton", "Canvas/GunStoreButton", "Canvas/WatchVideoButton", "Canvas/MoreGamesButton",
                "Canvas/RateUsButton", "Canvas/ExitButton"},
               "Canvas/SettingsButton", "Canvas/SettingsPanel");
  EXPECT_EQ(engine::ui::DragSurfaceAt(runtime(), empty, kScreens[0].size), nullptr);
}

}  // namespace
