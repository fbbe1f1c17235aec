// content/build.json as a build can get it wrong: each bad file is an error that names the file
// (and the setting), never a crash or a hang; a missing file keeps the defaults.

#include "platform/engine/core/build_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bounded_child.h"

namespace engine {
namespace {

// Each test gets its own new directory as the content folder, so a file written by one test cannot
// reach another.
class BuildSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sf-build-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's writable buffer, and the
    // string holds the real path only after the call. A failure here ends the setup and the test
    // body is skipped.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    content_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(content_); }

  // Only builds the path; the missing-file test depends on nothing being created here.
  std::filesystem::path File() const { return content_ / "build.json"; }

  std::filesystem::path content_;
};

TEST_F(BuildSettingsTest, MissingFileKeepsTheDefaults) {
  std::string error;
  const std::optional<BuildSettings> settings = BuildSettings::Read(content_, error);
  ASSERT_TRUE(settings.has_value()) << error;
  EXPECT_EQ(error, "");
  // Comparing with a default-constructed BuildSettings keeps the test valid when a default value
  // changes.
  EXPECT_EQ(settings->storeFileName, BuildSettings{}.storeFileName);
  EXPECT_EQ(settings->firstScene, BuildSettings{}.firstScene);
}

TEST_F(BuildSettingsTest, GoodFileSetsWhatItNames) {
  std::ofstream(File()) << R"({"dataFolderName": "Squad", "storeFileName": "keys.db",
                               "firstScene": "Menu", "sceneAliases": {"Start": "Menu"},
                               "linkSchemes": ["https", "http"]})";
  std::string error;
  const std::optional<BuildSettings> settings = BuildSettings::Read(content_, error);
  ASSERT_TRUE(settings.has_value()) << error;
  EXPECT_EQ(settings->dataFolderName, "Squad");
  EXPECT_EQ(settings->storeFileName, "keys.db");
  EXPECT_EQ(settings->logFileName, BuildSettings{}.logFileName);
  EXPECT_EQ(settings->firstScene, "Menu");
  EXPECT_EQ(settings->sceneAliases.at("Start"), "Menu");
  EXPECT_EQ(settings->linkSchemes, (std::vector<std::string>{"https", "http"}));
  EXPECT_TRUE(settings->warnings.empty());
}

// Only web links may reach the desktop's opener: any other scheme is dropped, and said.
TEST_F(BuildSettingsTest, LinkSchemesOtherThanTheWebsAreDroppedWithALineNamingEach) {
  const struct {
    const char* schemes;
    std::vector<std::string> kept;
    std::vector<std::string> dropped;
  } cases[] = {
      {R"(["https", "file"])", {"https"}, {"file"}},
      {R"(["javascript", "HTTPS", "data", "http"])", {"https", "http"}, {"javascript", "data"}},
      {R"(["mailto"])", {}, {"mailto"}},
      {R"(["https", "https"])", {"https"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schemes);
    std::ofstream(File(), std::ios::trunc) << R"({"linkSchemes": )" << c.schemes << "}";
    std::string error;
    const std::optional<BuildSettings> settings = BuildSettings::Read(content_, error);
    ASSERT_TRUE(settings.has_value()) << error;
    EXPECT_EQ(settings->linkSchemes, c.kept);
    ASSERT_EQ(settings->warnings.size(), c.dropped.size());
    for (size_t i = 0; i < c.dropped.size(); ++i) {
      EXPECT_NE(settings->warnings[i].find("the scheme '" + c.dropped[i] + "' is dropped"), std::string::npos)
          << settings->warnings[i];
      EXPECT_EQ(settings->warnings[i].rfind(File().string() + ": \"linkSchemes\"", 0), 0u) << settings->warnings[i];
    }
  }
}

// One bad input: a label for the failure trace, and a function that puts the input at the given
// path. It is a function and not a text because two of the cases are a directory and a named pipe.
struct BadBuildFile {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  const char* problem;  // what the message says after the file name
};

void Text(const std::filesystem::path& file, const char* text) { std::ofstream(file) << text; }

TEST_F(BuildSettingsTest, BadFileIsAnErrorNamingTheFileWithoutHangingOrCrashing) {
  // The cases run from broken JSON through wrong value types and names that contain a path to
  // things that are not regular files. The unknown setting differs from "firstScene" only in the
  // case of one letter, so key matching has to be case-sensitive.
  const std::vector<BadBuildFile> cases = {
      {"syntax error", [](const auto& f) { Text(f, R"({"firstScene": "Boot",})"); }, "syntax error"},
      {"empty file", [](const auto& f) { Text(f, ""); }, "syntax error"},
      {"not an object", [](const auto& f) { Text(f, R"(["firstScene", "Boot"])"); },
       "expected a JSON object"},
      {"number for a name", [](const auto& f) { Text(f, R"({"firstScene": 3})"); },
       "\"firstScene\": expected a string"},
      {"string for a list", [](const auto& f) { Text(f, R"({"linkSchemes": "https"})"); },
       "\"linkSchemes\": expected an array"},
      {"alias to a number", [](const auto& f) { Text(f, R"({"sceneAliases": {"Start": 1}})"); },
       "\"sceneAliases\": the alias 'Start' must name a scene"},
      {"path in a file name", [](const auto& f) { Text(f, R"({"storeFileName": "../../x.db"})"); },
       "\"storeFileName\": expected a plain file name"},
      {"folder in a folder name", [](const auto& f) { Text(f, R"({"dataFolderName": "a/b"})"); },
       "\"dataFolderName\": expected a plain file name"},
      {"dot-dot as a name", [](const auto& f) { Text(f, R"({"logFileName": ".."})"); },
       "\"logFileName\": expected a plain file name"},
      {"unknown setting", [](const auto& f) { Text(f, R"({"firstscene": "Boot"})"); },
       "\"firstscene\": unknown setting"},
      {"a directory", [](const auto& f) { std::filesystem::create_directories(f / "inside"); },
       "is a directory"},
      {"a named pipe", [](const auto& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
       "is a named pipe"},
  };
  for (const BadBuildFile& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path. mkfifo fails if something is already there, and the directory case
    // leaves a folder with content, so the removal has to be recursive.
    std::filesystem::remove_all(File());
    c.make(File());
    // In a child, so that a reader stuck on the pipe or an uncaught exception fails one case.
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&] {
      std::string error;
      if (BuildSettings::Read(content_, error).has_value()) return std::string("it was accepted");
      const std::string expected = File().string() + ": ";
      // rfind with position 0 matches only at the start, so the message has to begin with the full
      // file path and a colon; the case's own text may follow anywhere.
      if (error.rfind(expected, 0) != 0 || error.find(c.problem) == std::string::npos) {
        return "wrong message: " + error;
      }
      // An empty string stands for success, so the parent prints the reason whenever the
      // comparison below fails.
      return std::string();
    });
    EXPECT_EQ(problem, "");
  }
}

}  // namespace
}  // namespace engine
