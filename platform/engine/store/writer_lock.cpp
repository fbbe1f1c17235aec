#include "platform/engine/store/writer_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::filesystem::path, WriterLock> folders;  // by the folder's real path
};

Registry& Locks() {
  static Registry registry;  // never destroyed before exit: the lock files stay open to the end
  return registry;
}

}  // namespace

WriterLock TakeWriterLock(const std::filesystem::path& folder, const std::string& lockName, std::string& problem) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(folder, error);
  if (error) {
    problem = "cannot find the folder \"" + folder.string() + "\": " + error.message();
    return WriterLock::Unavailable;
  }
  Registry& registry = Locks();
  std::lock_guard<std::mutex> guard(registry.mutex);
  if (auto known = registry.folders.find(real); known != registry.folders.end() && known->second == WriterLock::Held) {
    return WriterLock::Held;
  }
  const std::filesystem::path file = real / lockName;
  // Never through a link, and never closed: the descriptor holds the lock until the process ends.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    problem = "cannot open the lock file \"" + file.string() + "\": " + std::strerror(errno);
    return WriterLock::Unavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    close(fd);
    if (why == EWOULDBLOCK) {
      registry.folders[real] = WriterLock::HeldElsewhere;  // asked again later, it may be free
      return WriterLock::HeldElsewhere;
    }
    problem = "cannot lock \"" + file.string() + "\": " + std::strerror(why);
    return WriterLock::Unavailable;
  }
  registry.folders[real] = WriterLock::Held;
  return WriterLock::Held;
}

}  // namespace engine
