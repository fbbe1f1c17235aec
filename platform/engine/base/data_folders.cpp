/*
 * Turns an override or a set of environment variables into the three per-user folders.
 * FromEnvironment hands getenv to FromLookup, which returns early for an override and otherwise
 * finds the home folder once and puts each default beneath it. Those steps only compute paths.
 * PrepareNamedFolder is the one that creates a folder, and it reports trouble as text.
 */
#include "platform/engine/base/data_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// Works on the text of the path, without following links: "saves/../x" in /srv becomes /srv/x. If
// the current folder cannot be had, the path comes back unchanged.
std::filesystem::path MakeAbsolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

// An absolute, non-empty value of the variable, if there is one.
std::optional<std::filesystem::path> AbsoluteVariable(const DataFolders::EnvironmentLookup& lookup,
                                                      const char* name) {
  const char* value = lookup(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  std::filesystem::path path(value);
  if (!path.is_absolute()) {
    return std::nullopt;
  }
  return path;
}

std::filesystem::path HomeFolder(const DataFolders::EnvironmentLookup& lookup) {
  if (std::optional<std::filesystem::path> home = AbsoluteVariable(lookup, "HOME")) {
    return *home;
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size. The buffer has to outlive the use of pw_dir,
  // because getpwuid_r stores the strings of the entry in it.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry still yields 0 but leaves found null, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return MakeAbsolute(".");
}

// With XDG_DATA_HOME=/srv/d the result is /srv/d; without it, a home of /home/u gives
// /home/u/.local/share. The caller appends the app name in both cases.
std::filesystem::path BaseFolder(const DataFolders::EnvironmentLookup& lookup, const char* variable,
                                 const std::filesystem::path& home,
                                 const std::filesystem::path& defaultUnderHome) {
  if (std::optional<std::filesystem::path> base = AbsoluteVariable(lookup, variable)) {
    return *base;
  }
  return home / defaultUnderHome;
}

}  // namespace

DataFolders DataFolders::FromEnvironment(std::string_view appName,
                                         const std::optional<std::filesystem::path>& override) {
  const EnvironmentLookup processEnvironment = [](const char* name) { return std::getenv(name); };
  return FromLookup(appName, override, processEnvironment);
}

DataFolders DataFolders::FromLookup(std::string_view appName,
                                    const std::optional<std::filesystem::path>& override,
                                    const EnvironmentLookup& lookup) {
  if (override.has_value()) {
    // The app name is not appended here: the override is used just as named.
    const std::filesystem::path folder = MakeAbsolute(*override);
    return DataFolders{folder, folder, folder};
  }
  const std::filesystem::path home = HomeFolder(lookup);
  const std::filesystem::path app{std::string(appName)};
  DataFolders folders;
  folders.data = BaseFolder(lookup, "XDG_DATA_HOME", home, ".local/share") / app;
  folders.state = BaseFolder(lookup, "XDG_STATE_HOME", home, ".local/state") / app;
  folders.config = BaseFolder(lookup, "XDG_CONFIG_HOME", home, ".config") / app;
  return folders;
}

std::string DataFolders::PrepareNamedFolder(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return "the data folder is an empty name";
  }
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    return folder.string() + ": exists and is not a folder";
  }
  if (!std::filesystem::exists(status)) {
    std::filesystem::create_directories(folder, error);
    // The creation's error is tested first, since is_directory writes to the same variable and
    // would replace the reason shown in the message.
    if (error || !std::filesystem::is_directory(folder, error)) {
      return folder.string() + ": cannot be created" + (error ? ": " + error.message() : "");
    }
  }
  // The store and the log would each fall back quietly; say it once, up front, instead.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    // Adding a file to a folder takes both write and search permission, hence the two flags.
    return folder.string() + ": cannot be written: " + std::strerror(errno);
  }
  return {};
}

}  // namespace engine
