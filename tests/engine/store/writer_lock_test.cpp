// One writer per data folder, checked with two real processes: the second finds the lock taken at
// once, never waits, and gets it once the first has gone however it ended.

#include "platform/engine/store/writer_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

constexpr const char* kLockName = "keys.db.lock";

std::string Describe(WriterLock lock) {
  switch (lock) {
    case WriterLock::Held:
      return "held";
    case WriterLock::HeldElsewhere:
      return "held elsewhere";
    case WriterLock::Unavailable:
      return "unavailable";
  }
  return "?";
}

// A child that takes the folder's lock, says what it got, and keeps it until it ends.
std::string TakeInChild(const std::filesystem::path& folder, testsupport::Turns& turns) {
  std::string problem;
  const std::string got = Describe(TakeWriterLock(folder, kLockName, problem));
  if (got != "held") return "the first process got the lock " + got + " " + problem;
  // A second runtime of the same process shares it.
  if (TakeWriterLock(folder, kLockName, problem) != WriterLock::Held) return "the lock was not shared in the process";
  if (!turns.Pass()) return "the parent went away";
  return "";
}

TEST(WriterLockTest, ASecondProcessFindsTheFolderTakenAtOnceAndGetsItAfterTheFirstEnds) {
  testsupport::TempFolder folder("sf-lock");
  testsupport::ChildProcess first([&](testsupport::Turns& turns) { return TakeInChild(folder.path(), turns); });
  ASSERT_TRUE(first.Pass());

  std::string problem;
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(Describe(TakeWriterLock(folder.path(), kLockName, problem)), "held elsewhere") << problem;
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << "it waited for the lock";

  EXPECT_EQ(first.Finish(), "");
  EXPECT_EQ(Describe(TakeWriterLock(folder.path(), kLockName, problem)), "held") << problem;
}

TEST(WriterLockTest, AKilledHolderLeavesTheFolderFree) {
  testsupport::TempFolder folder("sf-lock");
  pid_t holder = 0;
  {
    testsupport::ChildProcess probe([&](testsupport::Turns& turns) -> std::string {
      std::string problem;
      if (TakeWriterLock(folder.path(), kLockName, problem) != WriterLock::Held) return "not held: " + problem;
      turns.Pass();
      return "";
    });
    ASSERT_TRUE(probe.Pass());
    std::string problem;
    EXPECT_EQ(Describe(TakeWriterLock(folder.path(), kLockName, problem)), "held elsewhere");
    holder = probe.pid();
    kill(holder, SIGKILL);
    probe.Finish();  // reaps it
  }
  std::string problem;
  EXPECT_EQ(Describe(TakeWriterLock(folder.path(), kLockName, problem)), "held") << problem;
}

TEST(WriterLockTest, APlantedLinkOrAMissingFolderIsUnavailableWithAReason) {
  testsupport::TempFolder folder("sf-lock");
  const std::filesystem::path outside = folder.path() / "outside";
  std::filesystem::create_directories(folder.path() / "data");
  std::filesystem::create_symlink(outside, folder.path() / "data" / kLockName);
  struct Case {
    const char* what;
    std::filesystem::path folder;
    const char* reason;
  };
  for (const Case& c : {Case{"a link as the lock file", folder.path() / "data", "lock file"},
                        Case{"no folder", folder.path() / "missing", "cannot find the folder"}}) {
    SCOPED_TRACE(c.what);
    std::string problem;
    EXPECT_EQ(Describe(TakeWriterLock(c.folder, kLockName, problem)), "unavailable");
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
}

}  // namespace
}  // namespace engine
