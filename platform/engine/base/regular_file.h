#pragma once
// The one way the game opens a file of its own: only a regular file (or a link to one) is used.
// A directory, a named pipe, a device or a socket where a file is expected is refused with a
// message naming the path, and nothing here ever blocks waiting for a pipe's other end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class FileStatus {
  Ok,       // the file is open (or read)
  Missing,  // nothing at the path (or a dangling link); `error` still says so, for callers that care
  Failed,   // something is there but cannot be used; `error` names the path and the reason
};

// Whether the last part of a path may be a symbolic link. Files the game creates in its own
// folders refuse one: a link planted there must not send the game's writes somewhere else.
enum class Links { Follow, Refuse };

// A file opened by OpenForReading or OpenForAppending; closed with the object.
class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  static FileStatus OpenForReading(const std::filesystem::path& path, RegularFile& out,
                                   std::string& error);
  // Opens for appending, creating the file (but not its folder) when it is missing.
  static FileStatus OpenForAppending(const std::filesystem::path& path, RegularFile& out,
                                     std::string& error, Links links = Links::Follow);

  bool IsOpen() const { return descriptor_ >= 0; }
  // The size when it was opened.
  uint64_t Size() const { return size_; }
  // Reads up to `count` bytes into `buffer`; fewer only at the end of the file. False (with
  // `error` naming the path) when the read fails.
  bool Read(char* buffer, size_t count, size_t& got, std::string& error);
  // Hands the descriptor over (for fdopen); the object is closed afterwards.
  int Release();

 private:
  std::filesystem::path path_;
  int descriptor_ = -1;
  uint64_t size_ = 0;
};

// The whole file in `out`. A file larger than `maxBytes` is refused rather than read, so a wrong
// path (a disk image, a log that grew for years) cannot take all the memory.
FileStatus ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                           std::string& error);

// Replaces the file at `path` with `bytes` whole: they go to `path` + `temporarySuffix`, created
// afresh (never opened through a link, never a pipe: a leftover there is removed first), and that
// file is renamed over `path`, so a crash leaves the old file or the new one, never half of one.
// A link at `path` itself is replaced, not followed. A folder, pipe, device or socket at `path` is
// refused. False with `error` naming the path and the reason.
bool ReplaceRegularFile(const std::filesystem::path& path, std::string_view bytes,
                        std::string_view temporarySuffix, std::string& error);

}  // namespace engine
