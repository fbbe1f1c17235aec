#include "platform/engine/base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {
namespace {

std::string Problem(const std::filesystem::path& path, std::string_view reason) {
  return path.string() + ": " + std::string(reason);
}

constexpr std::string_view kLinkRefused = "is a symbolic link, which is not followed here";

// Why something that is not a regular file cannot be used as one; empty for a regular file.
std::string_view NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "is a directory, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// Looks before opening: opening a device or a pipe can have effects of its own (a pipe's writer
// wakes up, a tape rewinds), so those are refused from their status alone.
FileStatus CheckBeforeOpening(const std::filesystem::path& path, bool missingIsFine, Links links,
                              std::string& error) {
  struct stat status {};
  const int looked = links == Links::Follow ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
  if (looked != 0) {
    const int code = errno;
    if (code == ENOENT) {
      if (missingIsFine) return FileStatus::Ok;
      error = Problem(path, "no such file");
      return FileStatus::Missing;
    }
    error = Problem(path, std::string("cannot be opened: ") + std::strerror(code));
    return FileStatus::Failed;
  }
  if (S_ISLNK(status.st_mode)) {
    error = Problem(path, kLinkRefused);
    return FileStatus::Failed;
  }
  if (std::string_view reason = NotRegularReason(status.st_mode); !reason.empty()) {
    error = Problem(path, reason);
    return FileStatus::Failed;
  }
  return FileStatus::Ok;
}

// Opened without blocking (in case a pipe took the file's place after the look), then checked
// again on the descriptor itself, which cannot change under us.
FileStatus OpenChecked(const std::filesystem::path& path, int flags, std::string& error,
                       int& descriptor, uint64_t& size) {
  descriptor = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (descriptor < 0) {
    const int code = errno;
    if (code == ENOENT) {
      error = Problem(path, "no such file");
      return FileStatus::Missing;
    }
    // A pipe with nobody reading refuses a non-blocking writer with ENXIO; O_NOFOLLOW refuses
    // a link with ELOOP.
    if (code == ENXIO) {
      error = Problem(path, "is a named pipe, not a file");
    } else if (code == ELOOP && (flags & O_NOFOLLOW) != 0) {
      error = Problem(path, kLinkRefused);
    } else {
      error = Problem(path, std::string("cannot be opened: ") + std::strerror(code));
    }
    return FileStatus::Failed;
  }
  struct stat status {};
  std::string_view reason;
  if (fstat(descriptor, &status) != 0) {
    reason = "cannot be opened: its status cannot be read";
  } else {
    reason = NotRegularReason(status.st_mode);
  }
  if (!reason.empty()) {
    close(descriptor);
    descriptor = -1;
    error = Problem(path, reason);
    return FileStatus::Failed;
  }
  // Regular files never block anyway; clearing the flag keeps later reads and writes plain.
  const int current = fcntl(descriptor, F_GETFL);
  if (current >= 0) fcntl(descriptor, F_SETFL, current & ~O_NONBLOCK);
  size = static_cast<uint64_t>(status.st_size);
  return FileStatus::Ok;
}

}  // namespace

RegularFile::~RegularFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    path_ = std::move(other.path_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = other.size_;
  }
  return *this;
}

FileStatus RegularFile::OpenForReading(const std::filesystem::path& path, RegularFile& out,
                                       std::string& error) {
  out = RegularFile();
  FileStatus status = CheckBeforeOpening(path, false, Links::Follow, error);
  if (status != FileStatus::Ok) return status;
  status = OpenChecked(path, O_RDONLY, error, out.descriptor_, out.size_);
  if (status == FileStatus::Ok) out.path_ = path;
  return status;
}

FileStatus RegularFile::OpenForAppending(const std::filesystem::path& path, RegularFile& out,
                                         std::string& error, Links links) {
  out = RegularFile();
  FileStatus status = CheckBeforeOpening(path, true, links, error);
  if (status != FileStatus::Ok) return status;
  const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
  status = OpenChecked(path, O_WRONLY | O_APPEND | O_CREAT | noFollow, error, out.descriptor_, out.size_);
  if (status == FileStatus::Ok) out.path_ = path;
  return status;
}

bool RegularFile::Read(char* buffer, size_t count, size_t& got, std::string& error) {
  got = 0;
  while (got < count) {
    const ssize_t n = read(descriptor_, buffer + got, count - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Problem(path_, std::string("read failed: ") + std::strerror(errno));
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

int RegularFile::Release() { return std::exchange(descriptor_, -1); }

FileStatus ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                           std::string& error) {
  out.clear();
  RegularFile file;
  const FileStatus status = RegularFile::OpenForReading(path, file, error);
  if (status != FileStatus::Ok) return status;
  if (file.Size() > maxBytes) {
    error = Problem(path, "is " + std::to_string(file.Size()) + " bytes, more than the " +
                              std::to_string(maxBytes) + " a file of this kind may have");
    return FileStatus::Failed;
  }
  // Read to the end rather than to the size seen at opening: the file may be growing. One byte
  // past the limit is enough to tell that it is too long.
  const size_t limit = maxBytes + 1;
  size_t got = 0;
  out.resize(static_cast<size_t>(std::min<uint64_t>(file.Size(), maxBytes)) + 1);
  while (true) {
    size_t chunk = 0;
    if (!file.Read(out.data() + got, out.size() - got, chunk, error)) {
      out.clear();
      return FileStatus::Failed;
    }
    got += chunk;
    if (got < out.size() || out.size() >= limit) break;
    out.resize(std::min(limit, out.size() * 2));
  }
  if (got > maxBytes) {
    out.clear();
    error = Problem(path, "grew past the " + std::to_string(maxBytes) +
                              " bytes a file of this kind may have while it was read");
    return FileStatus::Failed;
  }
  out.resize(got);
  return FileStatus::Ok;
}

namespace {

// Creates `temp` afresh for writing. Something already there (a temporary left by a crash, or a
// link or a pipe someone put there) is removed and the create tried once more; removing a link
// removes only the link.
int CreateTemporary(const std::filesystem::path& temp, std::string& error) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int descriptor = open(temp.c_str(), flags, 0644);
    if (descriptor >= 0) return descriptor;
    const int code = errno;
    struct stat status {};
    if (code != EEXIST || lstat(temp.c_str(), &status) != 0) {
      error = Problem(temp, std::string("cannot be created: ") + std::strerror(code));
      return -1;
    }
    if (S_ISDIR(status.st_mode)) {
      error = Problem(temp, "is a directory, not a file");
      return -1;
    }
    if (unlink(temp.c_str()) != 0) {
      error = Problem(temp, std::string("is in the way and cannot be removed: ") + std::strerror(errno));
      return -1;
    }
  }
  error = Problem(temp, "keeps coming back while it is replaced");
  return -1;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceRegularFile(const std::filesystem::path& path, std::string_view bytes,
                        std::string_view temporarySuffix, std::string& error) {
  // What is at the target: a rename would quietly put a file in place of a pipe or a device the
  // user named, so those are refused as a reader refuses them.
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode)) {
    if (std::string_view reason = NotRegularReason(status.st_mode); !reason.empty()) {
      error = Problem(path, reason);
      return false;
    }
  }
  const std::filesystem::path temp = path.string() + std::string(temporarySuffix);
  const int descriptor = CreateTemporary(temp, error);
  if (descriptor < 0) return false;
  bool ok = WriteAll(descriptor, bytes);
  if (!ok) error = Problem(temp, std::string("cannot be written: ") + std::strerror(errno));
  if (close(descriptor) != 0 && ok) {
    error = Problem(temp, std::string("cannot be written: ") + std::strerror(errno));
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    error = Problem(path, std::string("cannot be replaced: ") + std::strerror(errno));
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace engine
