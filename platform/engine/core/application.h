#pragma once
// What the game asks of the application: quit, its identifier, and opening a link with the
// system's handler.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

class Application {
 public:
  // Receives a link that passed the checks; true when the handler was started.
  using LinkOpener = std::function<bool(const std::string& link)>;

  explicit Application(Log& log);

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  const std::string& identifier() const { return identifier_; }
  void SetIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

  // Schemes a link may use, without the colon ("https" by default).
  void SetAllowedLinkSchemes(std::vector<std::string> schemes) { schemes_ = std::move(schemes); }
  // Tests put a recorder here; the default starts the desktop's handler.
  void SetLinkOpener(LinkOpener opener) {
    opener_ = std::move(opener);
    systemOpener_ = false;
  }

  // Empty when the link may be opened, otherwise why not.
  std::string CheckLink(std::string_view link) const;
  // Refuses (false, one log line) a link whose scheme is not allowed, that holds control
  // characters or spaces, or that is too long; otherwise hands it to the opener.
  bool OpenLink(std::string_view link);

  // Starts xdg-open with the link as its only argument, never through a shell.
  static bool SystemLinkOpener(const std::string& link);
  // The same; empty when it started, otherwise why not (no xdg-open on the PATH, say).
  static std::string StartSystemLinkOpener(const std::string& link);

  static constexpr size_t kMaxLinkLength = 2048;

 private:
  Log& log_;
  bool quitRequested_ = false;
  std::string identifier_;
  std::vector<std::string> schemes_{"https"};
  LinkOpener opener_;
  bool systemOpener_ = true;  // no opener was set: the desktop's, whose failures are logged
};

}  // namespace engine
