// The player's settings file: what is saved reads back, a damaged file gives the defaults with
// one log line, and values out of range are brought back in.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/base/log.h"
#include "platform/engine/ui/user_settings.h"
#include "tests/support/temp_folder.h"

namespace {

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = std::make_shared<engine::CaptureSink>();
    log.AddSink(capture);
  }
  void Write(const std::string& text) {
    std::ofstream(file) << text;
  }
  testsupport::TempFolder folder;
  std::filesystem::path file = folder.path() / "config" / engine::kUserSettingsFileName;
  engine::Log log;
  std::shared_ptr<engine::CaptureSink> capture;
};

TEST_F(SettingsFile, EverySettingRoundTrips) {
  engine::UserSettings s;
  s.masterVolume = 0.3f;
  s.musicVolume = 0.7f;
  s.lookSensitivity = 2.5f;
  s.invertLook = true;
  s.fieldOfView = 85;
  s.fullscreen = true;
  s.vsync = false;
  s.graphicsPreset = "custom";
  s.sky = false;
  s.shadows = false;
  s.renderScale = 0.6f;
  ASSERT_TRUE(engine::SaveUserSettings(file, s, log));
  EXPECT_EQ(engine::LoadUserSettings(file, log), s);
  EXPECT_TRUE(capture->Lines().empty());
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST_F(SettingsFile, NoFileGivesTheDefaultsQuietly) {
  EXPECT_EQ(engine::LoadUserSettings(file, log), engine::UserSettings{});
  EXPECT_TRUE(capture->Lines().empty());
}

TEST_F(SettingsFile, DamagedFileGivesTheDefaultsAndOneLineNamingIt) {
  const char* damaged[] = {"{\"masterVolume\": 0.5,", "[1, 2]", "{\"masterVolume\": \"loud\"}", "\x01\x02garbage",
                           "{\"vsync\": 3}"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    std::filesystem::create_directories(file.parent_path());
    Write(text);
    capture->Clear();
    EXPECT_EQ(engine::LoadUserSettings(file, log), engine::UserSettings{});
    ASSERT_EQ(capture->Lines().size(), 1u);
    EXPECT_TRUE(capture->Contains(file.string()));
  }
}

TEST_F(SettingsFile, MissingKeysKeepTheirDefaultAndOutOfRangeValuesAreClamped) {
  std::filesystem::create_directories(file.parent_path());
  Write(R"({"masterVolume": 7, "lookSensitivity": -1, "fieldOfView": 500, "unknown": true})");
  const engine::UserSettings s = engine::LoadUserSettings(file, log);
  EXPECT_EQ(s.masterVolume, 1.0f);
  EXPECT_EQ(s.lookSensitivity, 0.1f);
  EXPECT_EQ(s.fieldOfView, 110.0f);
  EXPECT_EQ(s.musicVolume, engine::UserSettings{}.musicVolume);
  EXPECT_EQ(s.vsync, engine::UserSettings{}.vsync);
  EXPECT_TRUE(capture->Lines().empty());
}

TEST_F(SettingsFile, RenderScaleIsKeptWithinHalfToFullAndAnUnknownPresetReadsCustom) {
  std::filesystem::create_directories(file.parent_path());
  Write(R"({"renderScale": 0.1, "graphicsPreset": "ultra", "shadows": true})");
  engine::UserSettings s = engine::LoadUserSettings(file, log);
  EXPECT_EQ(s.renderScale, 0.5f);
  EXPECT_EQ(s.graphicsPreset, "custom");
  Write(R"({"renderScale": 3})");
  EXPECT_EQ(engine::LoadUserSettings(file, log).renderScale, 1.0f);
  EXPECT_TRUE(capture->Lines().empty());
}

struct PresetCase {
  const char* name;
  bool sky;
  bool shadows;
  float renderScale;
};

TEST(GraphicsPresets, EachPresetSetsItsValuesAndAnUnknownNameChangesNothing) {
  const PresetCase cases[] = {{"default", true, true, 1.0f}, {"low", true, false, 0.75f}, {"plain", false, false, 1.0f}};
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::UserSettings s;
    s.sky = !c.sky, s.shadows = !c.shadows, s.renderScale = 0.55f, s.graphicsPreset = "custom";
    ASSERT_TRUE(s.ApplyGraphicsPreset(c.name));
    EXPECT_EQ(s.graphicsPreset, c.name);
    EXPECT_EQ(s.sky, c.sky);
    EXPECT_EQ(s.shadows, c.shadows);
    EXPECT_EQ(s.renderScale, c.renderScale);
  }
  engine::UserSettings s;
  const engine::UserSettings before = s;
  EXPECT_FALSE(s.ApplyGraphicsPreset("ultra"));
  EXPECT_EQ(s, before);
}

}  // namespace
