// The player's settings file: what is saved reads back, a damaged file gives the defaults with
// one log line, and values out of range are brought back in.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "platform/engine/base/log.h"
#include "platform/engine/ui/user_settings.h"
#include "tests/support/bounded_child.h"
#include "tests/support/temp_folder.h"

namespace {

// Saves and loads the settings file in a temporary folder and compares the result with the
// settings expected. A capture sink on the test's own log tells a quiet load from a reported one.
// The file lies in a subfolder that the fixture does not make: saving has to create it, and the
// tests that write raw text create it themselves first.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = std::make_shared<engine::CaptureSink>();
    log.AddSink(capture);
  }
  void Write(const std::string& text) {
    // The unnamed stream closes at the end of the statement, so the text is in the file before a
    // load reads it.
    std::ofstream(file) << text;
  }
  testsupport::TempFolder folder;
  // Built from `folder`, so it must stay declared after it.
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
  s.pixelRatioCap = 2.25f;
  s.materials = false;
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
  // Cut-off JSON, an array for an object, text for a number, bytes that are no JSON and a number
  // for a flag. Even the readable 0.5 in the first must not be kept.
  const char* damaged[] = {"{\"masterVolume\": 0.5,", "[1, 2]", "{\"masterVolume\": \"loud\"}", "\x01\x02garbage",
                           "{\"vsync\": 3}"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    std::filesystem::create_directories(file.parent_path());
    Write(text);
    // Cleared for each text, so the single line counted below is this one's.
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
  // Clamping (7 to 1, -1 to 0.1, 500 to 110), missing keys and an unknown key are not damage, so
  // nothing is logged.
  EXPECT_TRUE(capture->Lines().empty());
}

TEST_F(SettingsFile, NumbersBeyondAFloatsRangeClampToTheLimitOnTheirSide) {
  std::filesystem::create_directories(file.parent_path());
  Write(R"({"masterVolume": -1e39, "musicVolume": 1e300, "fieldOfView": 3.5e38, "lookSensitivity": -1e300})");
  const engine::UserSettings s = engine::LoadUserSettings(file, log);
  EXPECT_EQ(s.masterVolume, 0.0f);
  EXPECT_EQ(s.musicVolume, 1.0f);
  EXPECT_EQ(s.fieldOfView, 110.0f);
  EXPECT_EQ(s.lookSensitivity, 0.1f);
  EXPECT_TRUE(capture->Lines().empty());
}

// Things in the settings file's place that must neither hang the game nor be used: the defaults
// and one line saying what is there.
struct UnusableSettingsCase {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;
};

TEST_F(SettingsFile, AFileThatIsNotAUsableFileGivesTheDefaultsAndSaysWhatItIsWithoutHanging) {
  const std::vector<UnusableSettingsCase> cases = {
      {"a named pipe", [](const auto& f) { mkfifo(f.c_str(), 0600); }, "is a named pipe"},
      {"a folder", [](const auto& f) { std::filesystem::create_directory(f); }, "is a directory"},
      {"a huge file",
       [](const auto& f) { std::ofstream(f) << "{\"masterVolume\": 0.5}" << std::string(1 << 20, ' '); },
       "more than the"},
  };
  for (const UnusableSettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    c.make(file);
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&]() -> std::string {
      if (!(engine::LoadUserSettings(file, log) == engine::UserSettings{})) return "not the defaults";
      const std::vector<std::string> lines = capture->Lines();
      if (lines.size() != 1) return "expected one line";
      const std::string& line = lines[0];
      if (line.find(file.string()) == std::string::npos || line.find(c.reason) == std::string::npos) {
        return "the line does not say what is there: " + line;
      }
      return {};
    });
    EXPECT_EQ(problem, "");
  }
}

TEST_F(SettingsFile, SavingNeitherWaitsOnAPipeNorWritesThroughALinkPlantedAsItsTemporary) {
  const std::filesystem::path outside = folder.path() / "outside.txt";
  const std::filesystem::path temp = file.string() + ".tmp";
  const std::vector<std::pair<const char*, std::function<void()>>> plants = {
      {"a named pipe", [&] { mkfifo(temp.c_str(), 0600); }},
      {"a link to a file outside", [&] { std::filesystem::create_symlink(outside, temp); }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(outside, std::ios::trunc) << "not the game's";
    plant();
    engine::UserSettings s;
    s.fieldOfView = 90;
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&]() -> std::string {
      return engine::SaveUserSettings(file, s, log) ? "" : "not saved";
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(engine::LoadUserSettings(file, log), s);
    std::ifstream in(outside);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "not the game's");
  }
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

TEST_F(SettingsFile, ThePixelRatioCapIsKeptWithinOneToFourAndDefaultsToOneAndAHalf) {
  std::filesystem::create_directories(file.parent_path());
  struct Case {
    const char* text;
    float cap;
  };
  const Case cases[] = {{R"({})", 1.5f},
                        {R"({"pixelRatioCap": 2})", 2.0f},
                        {R"({"pixelRatioCap": 0.25})", 1.0f},
                        {R"({"pixelRatioCap": -3})", 1.0f},
                        {R"({"pixelRatioCap": 9})", 4.0f},
                        {R"({"pixelRatioCap": 1e300})", 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    EXPECT_EQ(engine::LoadUserSettings(file, log).pixelRatioCap, c.cap);
  }
  EXPECT_TRUE(capture->Lines().empty());
  engine::UserSettings nan;
  nan.pixelRatioCap = std::numeric_limits<float>::quiet_NaN();
  nan.Clamp();
  EXPECT_EQ(nan.pixelRatioCap, 1.5f);
}

struct PresetCase {
  const char* name;
  bool sky;
  bool shadows;
  float renderScale;
  bool materials;
};

TEST(GraphicsPresets, EachPresetSetsItsValuesAndAnUnknownNameChangesNothing) {
  const PresetCase cases[] = {{"default", true, true, 1.0f, true},
                              {"low", true, false, 0.75f, true},
                              {"plain", false, false, 1.0f, false}};
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::UserSettings s;
    s.sky = !c.sky, s.shadows = !c.shadows, s.renderScale = 0.55f, s.materials = !c.materials;
    s.graphicsPreset = "custom";
    ASSERT_TRUE(s.ApplyGraphicsPreset(c.name));
    EXPECT_EQ(s.graphicsPreset, c.name);
    EXPECT_EQ(s.sky, c.sky);
    EXPECT_EQ(s.shadows, c.shadows);
    EXPECT_EQ(s.renderScale, c.renderScale);
    EXPECT_EQ(s.materials, c.materials);
  }
  engine::UserSettings s;
  const engine::UserSettings before = s;
  EXPECT_FALSE(s.ApplyGraphicsPreset("ultra"));
  EXPECT_EQ(s, before);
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
