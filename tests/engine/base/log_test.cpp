#include "platform/engine/base/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bounded_child.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Returns the lines without their line ends. A missing file gives an empty list, which the size
// checks in the callers then catch.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

class LogFileTest : public ::testing::Test {
 protected:
  // Must stay declared before folder_, which is initialised from it.
  testsupport::TempFolder temp_{"sf-log"};
  std::filesystem::path folder_ = temp_.path();
};

TEST(LogTest, CaptureSeesEveryLineWithItsLevelInOrder) {
  Log log;
  auto capture = std::make_shared<CaptureSink>();
  log.AddSink(capture);

  log.Info("loaded level one");
  log.Warning("texture missing: crate");
  log.Error("texture missing: barrel");
  // An empty text is still an entry of its own and must not be dropped.
  log.Write(LogLevel::Info, "");

  const std::vector<CaptureSink::Entry> entries = capture->Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].level, LogLevel::Info);
  EXPECT_EQ(entries[0].line, "loaded level one");
  EXPECT_EQ(entries[1].level, LogLevel::Warning);
  EXPECT_EQ(entries[2].level, LogLevel::Error);
  EXPECT_EQ(entries[3].line, "");
  EXPECT_EQ(capture->Lines()[1], "texture missing: crate");

  EXPECT_TRUE(capture->Contains("level one"));
  EXPECT_FALSE(capture->Contains("level two"));
  // Counts the lines that contain the text, at any level: the warning and the error make 2. With a
  // level given, only lines of that level count, so Error gives 1 and Info gives 0.
  EXPECT_EQ(capture->Count("texture missing"), 2u);
  EXPECT_EQ(capture->Count(LogLevel::Error, "texture missing"), 1u);
  EXPECT_EQ(capture->Count(LogLevel::Info, "texture missing"), 0u);

  // Clearing forgets the lines but leaves the sink attached, so the next line arrives as usual.
  capture->Clear();
  EXPECT_TRUE(capture->Lines().empty());
  log.Info("after clear");
  EXPECT_EQ(capture->Lines(), std::vector<std::string>{"after clear"});
}

TEST(LogTest, RemovedSinkStopsReceivingWhileOthersContinue) {
  Log log;
  auto kept = std::make_shared<CaptureSink>();
  auto removed = std::make_shared<CaptureSink>();
  log.AddSink(kept);
  log.AddSink(removed);
  log.Info("both");

  // A sink is removed by its address. The test keeps its own shared pointer, so the lines received
  // before the removal can still be read.
  log.RemoveSink(removed.get());
  log.RemoveSink(nullptr);  // not in the log: nothing happens
  log.Info("only kept");

  EXPECT_EQ(kept->Lines(), (std::vector<std::string>{"both", "only kept"}));
  EXPECT_EQ(removed->Lines(), std::vector<std::string>{"both"});
}

TEST(LogTest, LinesFromManyThreadsArriveWholeAndNoneAreLost) {
  Log log;
  auto capture = std::make_shared<CaptureSink>();
  log.AddSink(capture);
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 500;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while the threads run. The
    // log is captured by reference and outlives them, as they are joined below.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLinesEach; ++i) {
        log.Info("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }

  const std::vector<std::string> lines = capture->Lines();
  // 8 threads with 500 lines each make 4000. Lines of different threads may mix in any order, so
  // only the total and the order within each thread can be checked.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  for (int t = 0; t < kThreads; ++t) {
    // Each thread's own lines keep their order.
    const std::string prefix = "thread " + std::to_string(t) + " line ";
    // The line number expected next from this thread. A lost, repeated or swapped line makes the
    // comparison fail from that point on.
    int next = 0;
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) {
        EXPECT_EQ(line, prefix + std::to_string(next));
        ++next;
      }
    }
    EXPECT_EQ(next, kLinesEach);
  }
}

TEST_F(LogFileTest, FileSinkCreatesFoldersAndAppendsAcrossSessions) {
  // Neither state nor logs exists yet, so the sink has to create two levels of folders.
  const std::filesystem::path file = folder_ / "state" / "logs" / "game.log";
  {
    Log log;
    auto sink = std::make_shared<FileSink>(file);
    EXPECT_TRUE(sink->IsOpen());
    log.AddSink(sink);
    log.Info("first run");
    log.Warning("first run warning");
  }
  {
    Log log;
    log.AddSink(std::make_shared<FileSink>(file));
    log.Error("second run");
  }

  const std::vector<std::string> lines = ReadLines(file);
  // Two lines from the first session and one from the second. A sink that truncated the file on
  // opening would leave only one.
  ASSERT_EQ(lines.size(), 3u);
  // Lines carry a local time stamp before the tag; the tag and text end each line.
  const std::vector<std::string> endings = {"[info] first run", "[warning] first run warning",
                                            "[error] second run"};
  for (size_t i = 0; i < endings.size(); ++i) {
    ASSERT_GE(lines[i].size(), endings[i].size());
    EXPECT_EQ(lines[i].substr(lines[i].size() - endings[i].size()), endings[i]) << lines[i];
    // The stamp starts with a four-digit year, so the check holds for the years 2000 to 2099
    // without depending on the clock.
    EXPECT_EQ(lines[i].substr(0, 2), "20") << "time stamp expected: " << lines[i];
  }
}

// Every thread writes the same text, so a torn or mixed line shows either as a wrong ending or as
// a total other than 4 * 250 = 1000.
TEST_F(LogFileTest, FileSinkLinesFromManyThreadsStayWhole) {
  const std::filesystem::path file = folder_ / "threads.log";
  {
    Log log;
    log.AddSink(std::make_shared<FileSink>(file));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&log] {
        for (int i = 0; i < 250; ++i) {
          log.Info("0123456789abcdefghijklmnopqrstuvwxyz");
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
  }
  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1000u);
  for (const std::string& line : lines) {
    ASSERT_TRUE(line.ends_with("[info] 0123456789abcdefghijklmnopqrstuvwxyz")) << line;
  }
}

TEST_F(LogFileTest, FileSinkThatCannotOpenDropsLinesWithoutFailing) {
  // A regular file where the folder should be: neither the folder nor the log can be made.
  const std::filesystem::path blocker = folder_ / "blocker";
  std::ofstream(blocker) << "x";
  FileSink sink(blocker / "game.log");
  EXPECT_FALSE(sink.IsOpen());
  // The sink is written to directly, without a log, and the call must simply return although no
  // file is open.
  sink.Write(LogLevel::Error, "goes nowhere");
  EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}

TEST_F(LogFileTest, FileSinkRefusesAPipeAFolderOrALinkInTheLogsPlaceWithOneNote) {
  const std::filesystem::path pipe = folder_ / "pipe.log";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path folder = folder_ / "folder.log";
  std::filesystem::create_directories(folder);
  // A link planted in the log's place would send the game's lines (and its appends) elsewhere.
  const std::filesystem::path outside = folder_ / "outside.txt";
  std::ofstream(outside) << "someone else's file\n";
  const std::filesystem::path link = folder_ / "link.log";
  std::filesystem::create_symlink(outside, link);
  const std::filesystem::path dangling = folder_ / "dangling.log";
  std::filesystem::create_symlink(folder_ / "made-by-the-log.txt", dangling);
  for (const auto& refused : std::vector<std::pair<std::filesystem::path, std::string>>{
           {pipe, "is a named pipe"}, {folder, "is a directory"}, {link, "is a symbolic link"},
           {dangling, "is a symbolic link"}}) {
    // Named, not bound: clang 14's lambdas cannot capture structured bindings.
    const std::filesystem::path& file = refused.first;
    const std::string& reason = refused.second;
    SCOPED_TRACE(file.string());
    // In a child: a sink that opened a pipe would wait for a reader for ever.
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&] {
      testing::internal::CaptureStderr();
      {
        Log log;
        auto sink = std::make_shared<FileSink>(file);
        log.AddSink(sink);
        log.Error("goes nowhere");
        if (sink->IsOpen()) return std::string("the sink opened it");
      }
      const std::string note = testing::internal::GetCapturedStderr();
      const std::string expected = "[error] log file " + file.string() + ": " + reason;
      if (note.rfind(expected, 0) != 0 || note.find('\n') != note.size() - 1) {
        return "expected one line starting \"" + expected + "\", got: " + note;
      }
      return std::string();
    });
    EXPECT_EQ(problem, "");
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(ReadLines(outside), std::vector<std::string>{"someone else's file"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "made-by-the-log.txt"));
}

TEST_F(LogFileTest, ALogThatWouldPassItsLimitIsMovedAsideKeepingOneOldCopy) {
  const std::filesystem::path file = folder_ / "game.log";
  const std::filesystem::path old = folder_ / "game.log.1";
  constexpr uint64_t kLimit = 4000;
  const std::string text(90, 'x');
  // A log already past its limit from an earlier run starts afresh at once.
  std::ofstream(file) << std::string(kLimit + 10, 'o') << "\n";
  {
    Log log;
    log.AddSink(std::make_shared<FileSink>(file, kLimit));
    for (int i = 0; i < 200; ++i) log.Info(text + " " + std::to_string(i));
  }
  ASSERT_TRUE(std::filesystem::exists(old));
  EXPECT_LE(std::filesystem::file_size(file), kLimit);
  EXPECT_LE(std::filesystem::file_size(old), kLimit);
  // Nothing but the log and its one old copy; the newest lines are in the log, whole.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 2u);
  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with("[info] " + text + " 199")) << lines.back();
  for (const std::string& line : ReadLines(old)) EXPECT_NE(line.find("[info] " + text), std::string::npos) << line;
}

}  // namespace
}  // namespace engine
