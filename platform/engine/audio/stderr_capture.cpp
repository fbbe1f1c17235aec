/*
 * Points the standard error descriptor at a temporary file and keeps a duplicate of the old one,
 * which also catches text written without stdio. A savedStderr_ of -1 means there is nothing to
 * restore, so Finish and the destructor can both call Restore.
 */
#include "platform/engine/audio/stderr_capture.h"

#include <unistd.h>

namespace engine {

StderrCapture::StderrCapture() {
  // Text buffered earlier would otherwise end up in the file.
  std::fflush(stderr);
  file_ = std::tmpfile();
  if (file_ == nullptr) return;
  savedStderr_ = dup(STDERR_FILENO);
  if (savedStderr_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0) {
    if (savedStderr_ >= 0) close(savedStderr_);
    savedStderr_ = -1;
    std::fclose(file_);
    file_ = nullptr;
  }
}

StderrCapture::~StderrCapture() {
  Restore();
  if (file_ != nullptr) std::fclose(file_);
}

void StderrCapture::Restore() {
  if (savedStderr_ < 0) return;
  std::fflush(stderr);
  dup2(savedStderr_, STDERR_FILENO);
  close(savedStderr_);
  savedStderr_ = -1;
}

std::vector<std::string> StderrCapture::Finish() {
  Restore();
  std::vector<std::string> lines;
  if (file_ == nullptr) return lines;
  // Both descriptors share one file offset, which the captured writes left at the end.
  std::rewind(file_);
  std::string line;
  char chunk[512];
  // A line longer than the chunk arrives in pieces; only a line end closes it.
  while (std::fgets(chunk, sizeof chunk, file_) != nullptr) {
    line += chunk;
    if (line.back() != '\n') continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(file_);
  file_ = nullptr;
  return lines;
}

}  // namespace engine
