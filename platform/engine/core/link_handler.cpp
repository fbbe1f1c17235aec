#include "platform/engine/core/link_handler.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {

std::string StartLinkHandler(const std::string& link) {
  // The link is one argv entry: no shell ever sees it.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(link.c_str()), nullptr};
  pid_t child = 0;
  if (const int code = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ); code != 0) {
    return "the desktop's link opener " + program + " cannot be started (" + std::strerror(code) + ")";
  }
  // Reap it off the main thread: the frame must not wait for the desktop's handler.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
  return {};
}

}  // namespace engine
