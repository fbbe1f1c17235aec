#pragma once
// Files a scene names by a path under the content folder (a configuration file, a sound). A
// scene file is content a user can edit, so such a path must not reach anything else: a device
// (/dev/zero), a system file (../../../../etc/passwd), the process's own secrets
// (/proc/self/environ).

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Empty when `relative` is a relative path that stays inside `contentDir` once every "..",
// "." and link in it is resolved, with the file's path in `resolved`; otherwise why not
// ("is empty", "is an absolute path ...", "leads outside the content folder"). Only the path is
// checked: whether the file exists and what it holds is for the reader.
std::string ResolveContentPath(const std::filesystem::path& contentDir, std::string_view relative,
                               std::filesystem::path& resolved);

}  // namespace engine
