// The build settings decide who the application is: a runtime built from another game's
// content/build.json, without --data-dir, keeps its store, its log and its navigation cache under
// that game's own folder names in the XDG homes, and reports that game's identifier.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/navigation/navigation_service.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

constexpr char kOtherGame[] = R"({
  "applicationId": "org.othergame.app",
  "dataFolderName": "othergame",
  "storeFileName": "othergame.db",
  "logFileName": "othergame.log",
  "firstScene": "Field"
})";

// A floor and a wall, static, with navigation settings: loading it bakes a mesh and caches it.
constexpr char kField[] = R"({"objects": [
    {"name": "Floor", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]},
    {"name": "Wall", "position": [0, 1, 0],
     "components": [{"type": "BoxCollider", "size": [0.4, 2, 10], "isStatic": true}]}],
  "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.4, "agentMaxSlope": 45}}})";

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.insert(entry.path().filename().string());
  return names;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BuildIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::RegisterEngineComponents(); }

  fs::path content() const { return folder_.path() / "content"; }
  fs::path dataHome() const { return folder_.path() / "data-home"; }
  fs::path stateHome() const { return folder_.path() / "state-home"; }

  // A runtime as the application makes one: per-user folders from the environment, a store and a
  // log file on disk, the engine's services (audio silent).
  std::unique_ptr<engine::Runtime> MakeRuntime() {
    engine::RuntimeConfig config;
    config.contentDir = content();
    config.logToStderr = false;
    auto runtime = std::make_unique<engine::Runtime>(config);
    if (runtime->ok()) engine::AddEngineServices(*runtime, {engine::AudioBackendChoice::Silent});
    return runtime;
  }

  testsupport::TempFolder folder_;
  ScopedEnvironment data_{"XDG_DATA_HOME", dataHome().string()};
  ScopedEnvironment state_{"XDG_STATE_HOME", stateHome().string()};
  ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_.path() / "config-home").string()};
};

TEST_F(BuildIdentityTest, AnotherGamesSettingsNameItsFoldersFilesAndIdentifier) {
  testsupport::WriteText(content() / "build.json", kOtherGame);
  testsupport::WriteText(content() / "scenes" / "Field.json", kField);
  {
    auto runtime = MakeRuntime();
    ASSERT_TRUE(runtime->ok()) << runtime->error();
    EXPECT_EQ(runtime->app().identifier(), "org.othergame.app");
    EXPECT_EQ(runtime->dataFolders().data, dataHome() / "othergame");
    EXPECT_EQ(runtime->dataFolders().state, stateHome() / "othergame");

    runtime->keys().SetInt("bestLevel", 7);
    ASSERT_EQ(runtime->StartScene(runtime->build().firstScene), "");
    runtime->Frame(1.0f / 60.0f);

    EXPECT_EQ(runtime->keys().File(), dataHome() / "othergame" / "othergame.db");
    EXPECT_TRUE(fs::is_regular_file(dataHome() / "othergame" / "othergame.db"));

    const auto* navigation = runtime->service<engine::NavigationService>();
    ASSERT_NE(navigation, nullptr);
    ASSERT_TRUE(navigation->report().hasMesh);
    EXPECT_EQ(navigation->report().cacheFile.parent_path(), dataHome() / "othergame" / "navcache");
    EXPECT_TRUE(fs::is_regular_file(navigation->report().cacheFile));
    EXPECT_EQ(Entries(dataHome() / "othergame" / "navcache").size(), 1u);
  }

  // The log went to the state home under the file's names, and nothing went anywhere else.
  const fs::path log = stateHome() / "othergame" / "othergame.log";
  ASSERT_TRUE(fs::is_regular_file(log));
  EXPECT_NE(ReadAll(log).find("navigation: mesh of scene 'Field' baked"), std::string::npos) << ReadAll(log);
  EXPECT_EQ(Entries(dataHome()), std::set<std::string>{"othergame"});
  EXPECT_EQ(Entries(stateHome()), std::set<std::string>{"othergame"});
  EXPECT_EQ(Entries(stateHome() / "othergame"), std::set<std::string>{"othergame.log"});

  // The next run of that game finds its saved key and its cached mesh.
  auto again = MakeRuntime();
  ASSERT_TRUE(again->ok()) << again->error();
  EXPECT_EQ(again->keys().GetInt("bestLevel"), 7);
  ASSERT_EQ(again->StartScene("Field"), "");
  EXPECT_TRUE(again->service<engine::NavigationService>()->report().fromCache);
}

TEST_F(BuildIdentityTest, AFileNameThatIsAPathFailsNamingTheFileAndTheSetting) {
  struct Case {
    const char* setting;
    const char* value;
  };
  const Case cases[] = {
      {"storeFileName", "../x"},
      {"logFileName", "logs/othergame.log"},
      {"dataFolderName", ".."},
      {"storeFileName", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " = '" + c.value + "'");
    testsupport::WriteText(content() / "build.json",
                           std::string(R"({"applicationId": "org.othergame.app", ")") + c.setting + R"(": ")" +
                               c.value + R"("})");
    auto runtime = MakeRuntime();
    EXPECT_FALSE(runtime->ok());
    EXPECT_NE(runtime->error().find((content() / "build.json").string()), std::string::npos) << runtime->error();
    EXPECT_NE(runtime->error().find(std::string("\"") + c.setting + "\""), std::string::npos) << runtime->error();
    EXPECT_NE(runtime->error().find("plain file name"), std::string::npos) << runtime->error();
    // Nothing was written where the bad name points.
    EXPECT_FALSE(fs::exists(dataHome() / "x"));
    EXPECT_FALSE(fs::exists(stateHome() / "logs"));
  }
}

}  // namespace
