#include "platform/engine/base/data_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

using Variables = std::map<std::string, std::string>;

DataFolders FromVariables(const Variables& variables,
                          const std::optional<std::filesystem::path>& override = std::nullopt) {
  const DataFolders::EnvironmentLookup lookup = [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
  return DataFolders::FromLookup("Squadfire", override, lookup);
}

struct FolderCase {
  const char* what;
  Variables variables;
  const char* data;
  const char* state;
  const char* config;
};

TEST(DataFoldersTest, FollowsXdgVariablesAndTheirDefaults) {
  const std::vector<FolderCase> cases = {
      {"all variables set",
       {{"HOME", "/home/ana"},
        {"XDG_DATA_HOME", "/srv/data"},
        {"XDG_STATE_HOME", "/srv/state"},
        {"XDG_CONFIG_HOME", "/srv/config"}},
       "/srv/data/Squadfire",
       "/srv/state/Squadfire",
       "/srv/config/Squadfire"},
      {"only HOME",
       {{"HOME", "/home/ana"}},
       "/home/ana/.local/share/Squadfire",
       "/home/ana/.local/state/Squadfire",
       "/home/ana/.config/Squadfire"},
      {"empty and relative values are ignored",
       {{"HOME", "/home/ana"},
        {"XDG_DATA_HOME", ""},
        {"XDG_STATE_HOME", "relative/state"},
        {"XDG_CONFIG_HOME", "/etc/ana/"}},
       "/home/ana/.local/share/Squadfire",
       "/home/ana/.local/state/Squadfire",
       "/etc/ana/Squadfire"},
  };
  for (const FolderCase& c : cases) {
    const DataFolders folders = FromVariables(c.variables);
    EXPECT_EQ(folders.data, c.data) << c.what;
    EXPECT_EQ(folders.state, c.state) << c.what;
    EXPECT_EQ(folders.config, c.config) << c.what;
  }
}

TEST(DataFoldersTest, WithoutHomeFallsBackToAnAbsoluteHome) {
  const DataFolders folders = FromVariables({{"HOME", "not/absolute"}});
  EXPECT_TRUE(folders.data.is_absolute()) << folders.data;
  EXPECT_TRUE(folders.data.string().ends_with("/.local/share/Squadfire")) << folders.data;
  EXPECT_EQ(folders.state.parent_path().parent_path(), folders.data.parent_path().parent_path());
}

TEST(DataFoldersTest, OverridePutsAllThreeInOneAbsoluteFolder) {
  const Variables variables = {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/srv/data"}};

  const DataFolders absolute = FromVariables(variables, std::filesystem::path("/tmp/run-7"));
  EXPECT_EQ(absolute.data, "/tmp/run-7");
  EXPECT_EQ(absolute.state, "/tmp/run-7");
  EXPECT_EQ(absolute.config, "/tmp/run-7");

  const DataFolders relative = FromVariables(variables, std::filesystem::path("saves/run-7"));
  EXPECT_EQ(relative.data, std::filesystem::current_path() / "saves/run-7");
  EXPECT_EQ(relative.state, relative.data);
  EXPECT_EQ(relative.config, relative.data);
}

TEST(DataFoldersTest, FromEnvironmentReadsTheProcessEnvironment) {
  const char* previous = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous)
                                                    : std::nullopt;
  setenv("XDG_STATE_HOME", "/var/tmp/sf-state", 1);
  const DataFolders folders = DataFolders::FromEnvironment("Squadfire", std::nullopt);
  if (saved) {
    setenv("XDG_STATE_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  EXPECT_EQ(folders.state, "/var/tmp/sf-state/Squadfire");
  EXPECT_TRUE(folders.data.is_absolute());
}

}  // namespace
}  // namespace engine
