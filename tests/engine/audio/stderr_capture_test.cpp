// What libraries print to standard error while a capture runs comes back as lines, whatever way
// they wrote it, and standard error is ours again afterwards.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/audio/stderr_capture.h"

namespace {

// Which file standard error is, to tell it apart from the capture's temporary file.
std::pair<dev_t, ino_t> StderrIdentity() {
  struct stat info {};
  if (::fstat(STDERR_FILENO, &info) != 0) return {0, 0};
  return {info.st_dev, info.st_ino};
}

TEST(StderrCapture, ReturnsEveryLineWrittenMeanwhileWithoutLineEnds) {
  const std::string longLine(1500, 'x');
  engine::StderrCapture capture;
  std::fprintf(stderr, "AL lib: (EE) through the stream\n\n");
  const char raw[] = "ALSA lib pcm.c: straight to the descriptor\r\n";
  ASSERT_EQ(::write(STDERR_FILENO, raw, sizeof raw - 1), static_cast<ssize_t>(sizeof raw - 1));
  std::fprintf(stderr, "%s\nno line end", longLine.c_str());
  const std::vector<std::string> lines = capture.Finish();

  const std::vector<std::string> expected{"AL lib: (EE) through the stream", "ALSA lib pcm.c: straight to the descriptor",
                                          longLine, "no line end"};
  EXPECT_EQ(lines, expected);
}

TEST(StderrCapture, PutsStandardErrorBackSoALaterCaptureSeesOnlyItsOwnLines) {
  const auto original = StderrIdentity();
  {
    engine::StderrCapture abandoned;  // never finished: the destructor restores
    EXPECT_NE(StderrIdentity(), original);
    std::fprintf(stderr, "first\n");
  }
  EXPECT_EQ(StderrIdentity(), original);
  engine::StderrCapture first;
  std::fprintf(stderr, "one\n");
  EXPECT_EQ(first.Finish(), std::vector<std::string>{"one"});
  EXPECT_EQ(StderrIdentity(), original);
  EXPECT_TRUE(first.Finish().empty()) << "a second Finish has nothing left";

  engine::StderrCapture second;
  std::fprintf(stderr, "two\n");
  EXPECT_EQ(second.Finish(), std::vector<std::string>{"two"});
}

}  // namespace
