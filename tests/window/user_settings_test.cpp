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
  s.difficulty = engine::Difficulty::kHard;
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

TEST_F(SettingsFile, AnUnknownDifficultyIsNormalWithOneLineAndTheRestIsKept) {
  std::filesystem::create_directories(file.parent_path());
  Write(R"({"difficulty": "nightmare", "fieldOfView": 80})");
  const engine::UserSettings s = engine::LoadUserSettings(file, log);
  EXPECT_EQ(s.difficulty, engine::Difficulty::kNormal);
  EXPECT_EQ(s.fieldOfView, 80.0f);
  ASSERT_EQ(capture->Lines().size(), 1u);
  EXPECT_TRUE(capture->Contains("nightmare"));
  EXPECT_TRUE(capture->Contains(file.string()));
}

}  // namespace
