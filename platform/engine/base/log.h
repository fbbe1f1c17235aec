#pragma once
// The debug log: lines go to any number of sinks (standard error, a log file, a capture that tests
// read). Thread-safe: the main thread and worker threads may log at the same time.

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Lower-case name of a level ("info", "warning", "error"), used as the line tag by the sinks.
std::string_view LogLevelName(LogLevel level);

// Receives every line written to a Log it is added to. Write may be called from any thread, but a
// Log never calls one sink from two threads at once. A sink must not write to the Log it is in.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// "[level] line" to standard error, flushed per line.
class StderrSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override;
};

// Appends "<local time> [level] line" to a file, flushed per line so a crash keeps what came before
// it. Creates missing parent folders. If the file cannot be opened, or something other than a
// regular file is in its place (a folder, a named pipe: refused without waiting on it), lines are
// dropped (IsOpen() says so) and one note goes to standard error, since there is nowhere else to
// report it.
class FileSink final : public LogSink {
 public:
  // A log that would pass `maxBytes` is moved aside to "<file>.1" (replacing the older copy) and
  // started afresh, so the game's logs never take more than twice that.
  static constexpr uint64_t kDefaultMaxBytes = 2u << 20;
  explicit FileSink(std::filesystem::path file, uint64_t maxBytes = kDefaultMaxBytes);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(LogLevel level, std::string_view line) override;
  bool IsOpen() const { return stream_ != nullptr; }
  const std::filesystem::path& File() const { return file_; }

 private:
  // Opens (creating) the file, never through a link; the reason in `problem` when it cannot.
  bool Open(std::string& problem);
  void MoveAside();

  std::filesystem::path file_;
  uint64_t maxBytes_;
  uint64_t bytes_ = 0;  // in the file now, as far as this process knows
  std::FILE* stream_ = nullptr;
  std::mutex mutex_;
};

// Keeps every line in memory for tests to inspect. Lines are stored as written, without a tag.
class CaptureSink final : public LogSink {
 public:
  struct Entry {
    LogLevel level = LogLevel::Info;
    std::string line;
  };

  void Write(LogLevel level, std::string_view line) override;

  std::vector<std::string> Lines() const;
  std::vector<Entry> Entries() const;
  // True when any line contains `text` as a substring.
  bool Contains(std::string_view text) const;
  // Number of lines containing `text` as a substring.
  size_t Count(std::string_view text) const;
  // Same, counting only lines of one level.
  size_t Count(LogLevel level, std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Fans each line out to its sinks, in the order they were added. A Log starts with no sinks, so
// lines written to it go nowhere until one is added.
class Log {
 public:
  void AddSink(std::shared_ptr<LogSink> sink);
  // Removes the sink with this address; does nothing if it is not in this log.
  void RemoveSink(const LogSink* sink);

  void Write(LogLevel level, std::string_view line);
  void Info(std::string_view line) { Write(LogLevel::Info, line); }
  void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  void Error(std::string_view line) { Write(LogLevel::Error, line); }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

}  // namespace engine
