#include "platform/engine/core/application.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/engine/base/log.h"
#include "platform/engine/core/link_handler.h"

namespace engine {

Application::Application(Log& log) : log_(log) {}

std::string Application::CheckLink(std::string_view link) const {
  if (link.empty()) return "the link is empty";
  if (link.size() > kMaxLinkLength) return "the link is too long";
  for (unsigned char c : link) {
    if (c < 0x21 || c == 0x7f) return "the link holds control characters or spaces";
  }
  size_t colon = link.find(':');
  if (colon == std::string_view::npos || colon == 0) return "the link has no scheme";
  std::string scheme(link.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (std::find(schemes_.begin(), schemes_.end(), scheme) == schemes_.end()) {
    return "the scheme '" + scheme + "' is not allowed";
  }
  if (link.substr(colon + 1, 2) != "//") return "the link has no host";
  return {};
}

bool Application::OpenLink(std::string_view link) {
  std::string problem = CheckLink(link);
  if (!problem.empty()) {
    log_.Warning("link refused: " + problem);
    return false;
  }
  if (systemOpener_) {
    // A desktop without the opener would otherwise make the button do nothing, silently.
    if (std::string failed = StartSystemLinkOpener(std::string(link)); !failed.empty()) {
      log_.Warning("link not opened: " + failed);
      return false;
    }
    return true;
  }
  if (!opener_) return false;
  return opener_(std::string(link));
}

bool Application::SystemLinkOpener(const std::string& link) { return StartSystemLinkOpener(link).empty(); }

std::string Application::StartSystemLinkOpener(const std::string& link) { return StartLinkHandler(link); }

}  // namespace engine
