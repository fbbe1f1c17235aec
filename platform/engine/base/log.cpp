#include "platform/engine/base/log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/engine/base/regular_file.h"

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  // Reached only by a value outside the enum, so a line still gets a tag.
  return "info";
}

namespace {

// One write per line so that lines from two processes sharing a stream do not interleave
// mid-line as easily as with several writes.
void WriteTaggedLine(std::FILE* stream, std::string_view prefix, LogLevel level,
                     std::string_view line) {
  const std::string_view tag = LogLevelName(level);
  std::string text;
  // The 4 covers "[", "] " and the line end: "ready" at info level without a prefix takes 0 + 4 +
  // 5 + 4 = 13 bytes.
  text.reserve(prefix.size() + tag.size() + line.size() + 4);
  text.append(prefix).append("[").append(tag).append("] ").append(line).append("\n");
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void StderrSink::Write(LogLevel level, std::string_view line) {
  WriteTaggedLine(stderr, {}, level, line);
}

FileSink::FileSink(std::filesystem::path file, uint64_t maxBytes)
    : file_(std::move(file)), maxBytes_(std::max<uint64_t>(maxBytes, 1)) {
  std::error_code ignored;
  if (file_.has_parent_path()) {
    std::filesystem::create_directories(file_.parent_path(), ignored);
  }
  std::string problem;
  if (!Open(problem)) {
    std::fprintf(stderr, "[error] log file %s; its lines are dropped\n", problem.c_str());
  }
}

bool FileSink::Open(std::string& problem) {
  // A folder, a named pipe or a planted link in the log's place must neither stop the game, nor
  // hang it, nor send its lines elsewhere.
  RegularFile opened;
  if (RegularFile::OpenForAppending(file_, opened, problem, Links::Refuse) != FileStatus::Ok) return false;
  if (opened.Size() >= maxBytes_) {
    opened = RegularFile();
    MoveAside();
    if (RegularFile::OpenForAppending(file_, opened, problem, Links::Refuse) != FileStatus::Ok) return false;
  }
  bytes_ = opened.Size();
  const int descriptor = opened.Release();
  stream_ = fdopen(descriptor, "a");
  if (stream_ == nullptr) {
    problem = file_.string() + ": cannot be opened: " + std::strerror(errno);
    close(descriptor);
    return false;
  }
  return true;
}

void FileSink::MoveAside() {
  // A rename replaces whatever is at the old copy's name (a link included) without following it.
  std::error_code ignored;
  std::filesystem::rename(file_, file_.string() + ".1", ignored);
}

FileSink::~FileSink() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  }
}

void FileSink::Write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  if (stream_ == nullptr) {
    return;
  }
  // A fixed buffer keeps the per-line path free of allocation.
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  }
  const uint64_t lineBytes = std::strlen(stamp) + line.size() + LogLevelName(level).size() + 4;
  if (bytes_ > 0 && bytes_ + lineBytes > maxBytes_) {
    std::fclose(stream_);
    stream_ = nullptr;
    MoveAside();
    std::string problem;
    if (!Open(problem)) {
      std::fprintf(stderr, "[error] log file %s; its lines are dropped\n", problem.c_str());
      return;
    }
  }
  WriteTaggedLine(stream_, stamp, level, line);
  bytes_ += lineBytes;
}

void CaptureSink::Write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{level, std::string(line)});
}

std::vector<std::string> CaptureSink::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    lines.push_back(entry.line);
  }
  return lines;
}

std::vector<CaptureSink::Entry> CaptureSink::Entries() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so later writes do not alter what the caller holds.
  return entries_;
}

// Takes no lock itself: Count locks the same mutex, which one thread must not lock twice.
bool CaptureSink::Contains(std::string_view text) const { return Count(text) > 0; }

// A line counts once however often it holds the text, and an empty text matches every line.
size_t CaptureSink::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.line.find(text) != std::string::npos;
  }));
}

size_t CaptureSink::Count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.level == level && e.line.find(text) != std::string::npos;
  }));
}

void CaptureSink::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  // Write calls through each pointer unchecked, so a null one must not get into the list.
  if (sink == nullptr) {
    return;
  }
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const LogSink* sink) {
  std::lock_guard lock(mutex_);
  // AddSink accepts duplicates, and this removes every entry with that address.
  std::erase_if(sinks_, [sink](const std::shared_ptr<LogSink>& s) { return s.get() == sink; });
}

void Log::Write(LogLevel level, std::string_view line) {
  // Holding the lock while the sinks run keeps lines whole and in one order across all sinks.
  std::lock_guard lock(mutex_);
  // The mutex is not recursive, so a sink that wrote back to this log would lock it a second time
  // on the same thread.
  for (const std::shared_ptr<LogSink>& sink : sinks_) {
    sink->Write(level, line);
  }
}

}  // namespace engine
