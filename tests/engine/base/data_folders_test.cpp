/*
 * Checks where the data, state and config folders end up for given environment variables, and how
 * a folder named by the user is prepared. Most resolution tests go through FromVariables, which
 * answers lookups from a map, so they do not depend on the variables of the machine they run on.
 * One test changes the real process environment and puts it back before checking. The last test
 * works on disk in a temporary folder, because it covers creating folders and the refusals that
 * come from the file system.
 */
#include "platform/engine/base/data_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

using Variables = std::map<std::string, std::string>;

// Resolves the folders with the map standing in for the environment. The lookup returns pointers
// into the map's own strings, which stay valid because the map outlives the call.
DataFolders FromVariables(const Variables& variables,
                          const std::optional<std::filesystem::path>& override = std::nullopt) {
  const DataFolders::EnvironmentLookup lookup = [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    // A missing name gives nullptr, as getenv does, while a variable set to nothing gives an empty
    // string. The cases below need that difference.
    return found == variables.end() ? nullptr : found->second.c_str();
  };
  return DataFolders::FromLookup("Squadfire", override, lookup);
}

// One set of variables and the three folders it must lead to. A variable left out of the map
// counts as unset.
struct FolderCase {
  const char* what;
  Variables variables;
  const char* data;
  const char* state;
  const char* config;
};

TEST(DataFoldersTest, FollowsXdgVariablesAndTheirDefaults) {
  // Each variable is judged by itself: in the last case two values are rejected and fall back to
  // defaults under HOME, while the third is used. Its trailing slash must not lead to a doubled
  // separator in the result.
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
  // A relative HOME is as useless as none. What replaces it depends on the machine, so only the
  // absolute start and the fixed ending are checked.
  const DataFolders folders = FromVariables({{"HOME", "not/absolute"}});
  EXPECT_TRUE(folders.data.is_absolute()) << folders.data;
  EXPECT_TRUE(folders.data.string().ends_with("/.local/share/Squadfire")) << folders.data;
  // Two levels up from .local/share/Squadfire and from .local/state/Squadfire is the same .local
  // folder, which shows that both use the same home.
  EXPECT_EQ(folders.state.parent_path().parent_path(), folders.data.parent_path().parent_path());
}

TEST(DataFoldersTest, OverridePutsAllThreeInOneAbsoluteFolder) {
  // Both variables would give other folders by themselves, so the results below show that the
  // override wins over them.
  const Variables variables = {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/srv/data"}};

  const DataFolders absolute = FromVariables(variables, std::filesystem::path("/tmp/run-7"));
  EXPECT_EQ(absolute.data, "/tmp/run-7");
  EXPECT_EQ(absolute.state, "/tmp/run-7");
  EXPECT_EQ(absolute.config, "/tmp/run-7");

  // A relative override is resolved against the current working folder, and the application name
  // is not appended to it.
  const DataFolders relative = FromVariables(variables, std::filesystem::path("saves/run-7"));
  EXPECT_EQ(relative.data, std::filesystem::current_path() / "saves/run-7");
  EXPECT_EQ(relative.state, relative.data);
  EXPECT_EQ(relative.config, relative.data);
}

TEST(DataFoldersTest, FromEnvironmentReadsTheProcessEnvironment) {
  const char* previous = std::getenv("XDG_STATE_HOME");
  // The value is copied because setenv may invalidate the pointer that getenv returned. The
  // optional keeps unset apart from set but empty, so the right one can be restored.
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous)
                                                    : std::nullopt;
  setenv("XDG_STATE_HOME", "/var/tmp/sf-state", 1);
  const DataFolders folders = DataFolders::FromEnvironment("Squadfire", std::nullopt);
  // The variable is restored before any check, so later tests in the same process see the
  // environment they started with.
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

namespace engine {
namespace {

TEST(DataFoldersTest, NamedFolderIsCreatedOrRefusedWithItsName) {
  // mkdtemp replaces the six X characters inside this string, so it has to be writable, and root
  // can be taken from it only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "sf-named-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root = pattern;
  std::ofstream(root / "a-file") << "x";
  std::filesystem::create_directories(root / "existing");

  struct NamedCase {
    const char* what;
    std::filesystem::path folder;
    const char* problem;  // nullptr: usable
  };
  // The second case lacks two levels, so parents must be created too. In the fourth a parent is a
  // regular file, so no folder can be made below it.
  const std::vector<NamedCase> cases = {
      {"existing folder", root / "existing", nullptr},
      {"missing folders", root / "new" / "nested", nullptr},
      {"a file", root / "a-file", "exists and is not a folder"},
      {"under a file", root / "a-file" / "data", "cannot be created"},
      {"empty name", "", "empty name"},
  };
  for (const NamedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty result means the folder is usable, and any other text is the reason it is not.
    const std::string problem = DataFolders::PrepareNamedFolder(c.folder);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(std::filesystem::is_directory(c.folder));
      continue;
    }
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // For the empty name this holds trivially, as an empty string is found at position 0 of any
    // text.
    EXPECT_EQ(problem.rfind(c.folder.string(), 0), 0u) << "the folder is named first: " << problem;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "a-file")) << "nothing replaced the file";
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
