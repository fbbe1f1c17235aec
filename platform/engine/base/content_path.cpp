#include "platform/engine/base/content_path.h"

#include <algorithm>
#include <system_error>

namespace engine {
namespace {

// True when `inner` is `outer` or lies under it; both are absolute and resolved.
bool IsInside(const std::filesystem::path& outer, const std::filesystem::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    // A trailing separator gives an empty last part, which matches anything.
    if (o->empty()) return true;
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

}  // namespace

std::string ResolveContentPath(const std::filesystem::path& contentDir, std::string_view relative,
                               std::filesystem::path& resolved) {
  resolved.clear();
  if (relative.empty()) return "is empty";
  if (relative.find('\0') != std::string_view::npos) return "holds a NUL character";
  const std::filesystem::path path(relative);
  if (path.has_root_path()) return "is an absolute path; it must be relative to the content folder";
  // Said before any look at the disk, so the answer does not depend on what exists.
  const std::filesystem::path normal = path.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") return "leads outside the content folder";

  std::error_code error;
  const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(contentDir, error), error);
  if (error) return "cannot be resolved: the content folder " + contentDir.string() + ": " + error.message();
  const std::filesystem::path full = std::filesystem::weakly_canonical(base / path, error);
  if (error) return "cannot be resolved: " + error.message();
  // A link inside the content folder may point anywhere; where it ends is what counts.
  if (!IsInside(base, full)) return "leads outside the content folder";
  resolved = full;
  return {};
}

}  // namespace engine
