// The gameplay scene's pause panel opens the settings panel; its buttons step the settings,
// which are saved in the config folder and shown; and the panels' buttons fit the screen from
// 16:9 to 19.5:9, apart, each at least 7 % of the screen high.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/settings_panel.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"
#include "tests/support/game_fixture.h"

namespace {

// Opens the pause panel of a gameplay scene, goes on to its settings panel and checks what the
// buttons do and where they lie. Buttons are pressed by object path, and a frame runs before the
// shown text is read. Saving is checked both in the file and in a restarted runtime. The layout
// test gathers the buttons from the object tree and has their rectangles computed for each screen
// size, so no window is resized.
constexpr char kPause[] = "Canvas/PausePanel";
// The settings panel is a child of the pause panel, so it can be active only while that one is,
// and its buttons also count as being under kPause.
constexpr char kSettings[] = "Canvas/PausePanel/SettingsPanel";

class SettingsPanelTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseProjectContent();
    Start("ShootingAlly");
    RunFrames(2);
  }
  void OpenPause() {
    // The panel is reached through its parent's transform, because a search by path in the runtime
    // gives null for a closed panel, as the first test expects after Back.
    Object("Canvas").transform().Find("PausePanel")->object().SetActive(true);
    RunFrames(1);
  }
  // The active, interactable buttons under the object at `path`, not counting those of `skip`.
  std::vector<engine::Button*> ButtonsUnder(const std::string& path, const std::string& skip = "") {
    std::vector<engine::Button*> found;
    engine::Transform& root = Object(path).transform();
    for (engine::Button* b : runtime().FindObjectsOfType<engine::Button>()) {
      // Buttons of a closed panel drop out here, so the panel has to be open when its buttons are
      // collected.
      if (!b->isActiveAndEnabled() || !b->transform().IsChildOf(root)) continue;
      // `skip` is a path relative to the root and must name an existing child, since the result of
      // Find is dereferenced.
      if (!skip.empty() && b->transform().IsChildOf(*root.Find(skip))) continue;
      found.push_back(b);
    }
    return found;
  }
  std::string Value(const std::string& name) { return engine::ui::Text(runtime(), std::string(kSettings) + "/" + name); }
};

TEST_F(SettingsPanelTest, PauseOpensSettingsAndBackClosesThem) {
  OpenPause();
  ASSERT_TRUE(engine::ui::Press(runtime(), std::string(kPause) + "/SettingsButton"));
  RunFrames(1);
  EXPECT_TRUE(Object(kSettings).activeInHierarchy());
  EXPECT_EQ(Value("MasterVolumeValue"), "100 %");
  EXPECT_EQ(Value("InvertLookValue"), "Off");
  ASSERT_TRUE(engine::ui::Press(runtime(), std::string(kSettings) + "/BackButton"));
  RunFrames(1);
  EXPECT_EQ(runtime().Find(kSettings), nullptr);
}

TEST_F(SettingsPanelTest, ButtonsStepTheSettingsShowThemAndSaveThem) {
  OpenPause();
  engine::ui::Press(runtime(), std::string(kPause) + "/SettingsButton");
  RunFrames(1);
  const std::string s = kSettings;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine::ui::Press(runtime(), s + "/MasterVolumeDown"));
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/FieldOfViewUp"));
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/InvertLookToggle"));
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/SensitivityUp"));
  RunFrames(1);
  // Three presses at 10 points each take the volume from 100 to 70. The others were pressed once:
  // sensitivity went up to 1.1 and the look inversion from Off to On.
  EXPECT_EQ(Value("MasterVolumeValue"), "70 %");
  // The two bytes are the degree sign in UTF-8, spelt out so that the source file's encoding does
  // not matter.
  EXPECT_EQ(Value("FieldOfViewValue"), "65\xC2\xB0");
  EXPECT_EQ(Value("InvertLookValue"), "On");
  EXPECT_EQ(Value("SensitivityValue"), "1.1");

  // Loaded from the file and not from the running settings, so a change kept only in memory would
  // fail.
  const engine::UserSettings onDisk =
      engine::LoadUserSettings(runtime().dataFolders().config / engine::kUserSettingsFileName, runtime().log());
  // Steps of a tenth are not exact in a float, hence the tolerance; 65 is a whole number and
  // compares exactly.
  EXPECT_NEAR(onDisk.masterVolume, 0.7f, 1e-5);
  EXPECT_EQ(onDisk.fieldOfView, 65);
  EXPECT_TRUE(onDisk.invertLook);
  // The volume stops at its ends, however often it is pressed.
  for (int i = 0; i < 20; ++i) engine::ui::Press(runtime(), s + "/MasterVolumeDown");
  // Seven presses take 70 % down to 0, and the other thirteen must leave it at exactly 0, never
  // below.
  EXPECT_EQ(engine::Settings(runtime()).settings().masterVolume, 0.0f);

  Restart();  // a new run reads the file
  EXPECT_EQ(engine::Settings(runtime()).settings().fieldOfView, 65);
}

TEST_F(SettingsPanelTest, GraphicsPresetsSetWhatTheySayAndAreSaved) {
  OpenPause();
  engine::ui::Press(runtime(), std::string(kPause) + "/SettingsButton");
  RunFrames(1);
  const std::string s = kSettings;
  EXPECT_EQ(Value("GraphicsPresetValue"), "DEFAULT");
  EXPECT_EQ(Value("ShadowsValue"), "On");
  EXPECT_EQ(Value("RenderScaleValue"), "100 %");
  const auto onDisk = [&] {
    return engine::LoadUserSettings(runtime().dataFolders().config / engine::kUserSettingsFileName, runtime().log());
  };

  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/GraphicsPresetToggle"));
  RunFrames(1);
  EXPECT_EQ(Value("GraphicsPresetValue"), "LOW");
  EXPECT_EQ(Value("ShadowsValue"), "Off");
  EXPECT_EQ(Value("RenderScaleValue"), "75 %");
  EXPECT_EQ(onDisk().graphicsPreset, "low");
  EXPECT_FALSE(onDisk().shadows);
  EXPECT_FLOAT_EQ(onDisk().renderScale, 0.75f);

  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/GraphicsPresetToggle"));
  RunFrames(1);
  EXPECT_EQ(Value("GraphicsPresetValue"), "PLAIN");
  EXPECT_FALSE(onDisk().sky);
  EXPECT_FALSE(onDisk().shadows);
  EXPECT_FLOAT_EQ(onDisk().renderScale, 1.0f);

  // A setting changed by hand leaves the preset's values: the preset reads custom.
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/ShadowsToggle"));
  RunFrames(1);
  EXPECT_EQ(Value("GraphicsPresetValue"), "CUSTOM");
  EXPECT_EQ(Value("ShadowsValue"), "On");
  for (int i = 0; i < 20; ++i) engine::ui::Press(runtime(), s + "/RenderScaleDown");
  RunFrames(1);
  EXPECT_EQ(Value("RenderScaleValue"), "50 %");
  EXPECT_EQ(onDisk().graphicsPreset, "custom");
  EXPECT_FLOAT_EQ(onDisk().renderScale, 0.5f);

  // From custom the next preset is the first again.
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/GraphicsPresetToggle"));
  RunFrames(1);
  EXPECT_EQ(Value("GraphicsPresetValue"), "DEFAULT");
  Restart();  // a new run reads the file
  const engine::UserSettings& read = engine::Settings(runtime()).settings();
  EXPECT_EQ(read.graphicsPreset, "default");
  EXPECT_TRUE(read.sky);
  EXPECT_TRUE(read.shadows);
  EXPECT_EQ(read.renderScale, 1.0f);
}

TEST_F(SettingsPanelTest, TheDifficultyStepsRoundAndLivesInTheSettingsFileNotInTheSavedKeys) {
  OpenPause();
  engine::ui::Press(runtime(), std::string(kPause) + "/SettingsButton");
  RunFrames(1);
  const std::string s = kSettings;
  EXPECT_EQ(Value("DifficultyValue"), "NORMAL");
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/DifficultyToggle"));
  RunFrames(1);
  EXPECT_EQ(Value("DifficultyValue"), "HARD");
  ASSERT_TRUE(engine::ui::Press(runtime(), s + "/DifficultyToggle"));
  RunFrames(1);
  EXPECT_EQ(Value("DifficultyValue"), "EASY");

  const engine::UserSettings onDisk =
      engine::LoadUserSettings(runtime().dataFolders().config / engine::kUserSettingsFileName, runtime().log());
  EXPECT_EQ(onDisk.difficulty, engine::Difficulty::kEasy);
  for (const char* key : {"difficulty", "Difficulty"}) EXPECT_FALSE(runtime().keys().HasKey(key)) << key;
  Restart();
  EXPECT_EQ(engine::Settings(runtime()).settings().difficulty, engine::Difficulty::kEasy);
}

struct Screen {
  const char* name;
  engine::Vec2 size;
};

TEST_F(SettingsPanelTest, PanelButtonsFitOnScreenApartAndBigAt16by9And19point5by9) {
  OpenPause();
  const std::vector<Screen> screens = {{"16:9", {1280, 720}}, {"16:9 1080p", {1920, 1080}}, {"19.5:9", {2340, 1080}}};
  struct Set {
    std::string name;
    std::vector<engine::Button*> buttons;
  };
  const std::vector<engine::Button*> pauseButtons = ButtonsUnder(kPause, "SettingsPanel");
  engine::ui::Press(runtime(), std::string(kPause) + "/SettingsButton");
  RunFrames(1);
  const std::vector<Set> sets = {{"pause panel", pauseButtons}, {"settings panel", ButtonsUnder(kSettings)}};
  ASSERT_EQ(sets[0].buttons.size(), 4u);
  // 4 x (- and +), the difficulty, 5 toggles; graphics: the preset, shadows, render scale - and +; back
  ASSERT_EQ(sets[1].buttons.size(), 19u);
  for (const Screen& screen : screens) {
    for (const Set& set : sets) {
      SCOPED_TRACE(std::string(screen.name) + " " + set.name);
      std::vector<engine::UiRect::Rect> rects;
      for (engine::Button* b : set.buttons) {
        const engine::UiRect::Rect r = b->GetComponent<engine::UiRect>()->ScreenRect(screen.size);
        const std::string name = b->object().name();
        EXPECT_GE(r.min.x, 0) << name;
        EXPECT_GE(r.min.y, 0) << name;
        EXPECT_LE(r.max.x, screen.size.x) << name;
        EXPECT_LE(r.max.y, screen.size.y) << name;
        EXPECT_GE(r.max.y - r.min.y, 0.07f * screen.size.y) << name;
        for (size_t j = 0; j < rects.size(); ++j) {
          const bool apart = r.max.x <= rects[j].min.x || rects[j].max.x <= r.min.x || r.max.y <= rects[j].min.y ||
                             rects[j].max.y <= r.min.y;
          EXPECT_TRUE(apart) << name << " overlaps " << set.buttons[j]->object().name();
        }
        rects.push_back(r);
        // What is drawn there is what a press there hits.
        const engine::Vec2 centre = (r.min + r.max) * 0.5f;
        if (set.name == "settings panel") {
          EXPECT_EQ(engine::ui::ButtonAt(runtime(), centre, screen.size), b) << name;
        }
      }
    }
  }
}

}  // namespace
