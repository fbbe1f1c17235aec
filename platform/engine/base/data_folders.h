#pragma once
// Where the game keeps its per-user files on a desktop: saved data, logs and settings. Paths only;
// whoever writes a file creates its folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct DataFolders {
  std::filesystem::path data;    // saved progress: $XDG_DATA_HOME/<app>, default ~/.local/share/<app>
  std::filesystem::path state;   // logs: $XDG_STATE_HOME/<app>, default ~/.local/state/<app>
  std::filesystem::path config;  // settings: $XDG_CONFIG_HOME/<app>, default ~/.config/<app>

  // Reads a variable of the environment; nullptr when it is not set.
  using EnvironmentLookup = std::function<const char*(const char* name)>;

  // From the process environment. When `override` is given (a command-line option, so tests and
  // portable installs keep everything in one place), all three are that folder, made absolute.
  // A variable that is unset, empty or relative is ignored, as the XDG rules say. Without HOME, the
  // user's home comes from the password database, and failing that the current folder.
  static DataFolders FromEnvironment(std::string_view appName,
                                     const std::optional<std::filesystem::path>& override);
  // Same, reading variables through `lookup` instead of the process environment.
  static DataFolders FromLookup(std::string_view appName,
                                const std::optional<std::filesystem::path>& override,
                                const EnvironmentLookup& lookup);

  // Makes ready a folder the user named for everything (the override above): creates it when it
  // is missing. Empty when it can be used, otherwise a message naming it. A named folder that
  // cannot be used is an error rather than a quiet fall-back to memory or to another folder:
  // nothing would be saved where the user looks for it.
  static std::string PrepareNamedFolder(const std::filesystem::path& folder);
};

}  // namespace engine
