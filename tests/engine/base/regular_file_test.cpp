#include "platform/engine/base/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/bounded_child.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the real
    // folder name is known only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "sf-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const char* name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path Fifo(const char* name) {
    const std::filesystem::path path = folder_ / name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  std::filesystem::path Socket(const char* name) {
    const std::filesystem::path path = folder_ / name;
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind is what creates the socket file. Closing the descriptor does not remove it, so the path
    // still names a socket when a test opens it.
    EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(s);
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(RegularFileTest, ReadsRegularFilesAndLinksToThemWhole) {
  std::string big(200000, '\0');
  // Multiplying by 7 runs through all 256 byte values, zero and newline included, so stopping at a
  // zero byte or translating line ends would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::filesystem::path file = Write("big.bin", big);
  std::filesystem::create_symlink(file, folder_ / "link.bin");
  const std::filesystem::path empty = Write("empty.json", "");

  for (const auto& [path, bytes] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {file, big}, {folder_ / "link.bin", big}, {empty, ""}}) {
    // Filled beforehand so that the empty file proves the output is replaced and not appended to
    // or left alone.
    std::string out = "left over";
    std::string error;
    // The limit equals the size of the big file, so a file of exactly the limit must still be
    // read.
    EXPECT_EQ(ReadRegularFile(path, big.size(), out, error), FileStatus::Ok) << error;
    // Compared inside EXPECT_TRUE so a failure prints the size and not 200000 raw bytes.
    EXPECT_TRUE(out == bytes) << path << ": " << out.size() << " bytes";
  }
}

// One path that must not be read, with the status it gives and a fragment its error message must
// contain.
struct RefusedCase {
  const char* what;
  std::filesystem::path path;
  FileStatus status;
  const char* reason;
};

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutBlockingAndNamesIt) {
  std::filesystem::create_directories(folder_ / "folder.json");
  std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "dangling.json");
  const std::vector<RefusedCase> cases = {
      {"missing", folder_ / "missing.json", FileStatus::Missing, "no such file"},
      {"dangling link", folder_ / "dangling.json", FileStatus::Missing, "no such file"},
      {"directory", folder_ / "folder.json", FileStatus::Failed, "is a directory"},
      {"named pipe", Fifo("pipe.json"), FileStatus::Failed, "is a named pipe"},
      {"device", "/dev/zero", FileStatus::Failed, "is a device"},
      {"socket", Socket("socket.json"), FileStatus::Failed, "is a socket"},
      {"under a file", Write("plain", "x") / "inside.json", FileStatus::Failed, "cannot be opened"},
      {"too large", Write("large.json", std::string(101, 'x')), FileStatus::Failed,
       "is 101 bytes, more than the 100"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening a pipe without a writer can block for good and /dev/zero never ends, hence the five
    // second limit. The lambda returns the first mismatch as text, which the caller then checks.
    const std::string problem = sf_test::RunInChildWithin(5s, [&]() -> std::string {
      std::string out;
      std::string error;
      const FileStatus status = ReadRegularFile(c.path, 100, out, error);
      if (status != c.status) return "wrong status " + std::to_string(static_cast<int>(status));
      if (!out.empty()) return "bytes were returned";
      // rfind with position 0 can match only at the start, so this tests for the prefix.
      if (error.rfind(c.path.string() + ": ", 0) != 0) return "path not named first: " + error;
      if (error.find(c.reason) == std::string::npos) return "wrong reason: " + error;
      return {};
    });
    EXPECT_EQ(problem, "");
  }
}

TEST_F(RegularFileTest, AppendingCreatesAFileButRefusesAPipeOrAFolderWithoutBlocking) {
  const std::filesystem::path fresh = folder_ / "new.log";
  RegularFile file;
  std::string error;
  ASSERT_EQ(RegularFile::OpenForAppending(fresh, file, error), FileStatus::Ok) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(fresh));

  std::filesystem::create_directories(folder_ / "folder.log");
  const std::filesystem::path pipe = Fifo("pipe.log");
  for (const auto& refused : std::vector<std::pair<std::filesystem::path, const char*>>{
           {folder_ / "folder.log", "is a directory"}, {pipe, "is a named pipe"}}) {
    // Named, not bound: clang 14's lambdas cannot capture structured bindings.
    const std::filesystem::path& path = refused.first;
    const char* reason = refused.second;
    SCOPED_TRACE(path.string());
    // Once without and once with a reader on the pipe: neither may block or be used.
    for (bool withReader : {false, true}) {
      // O_NONBLOCK lets the read end open with no writer present. Without a reader, a plain open
      // for writing would wait; with one it would succeed at once, so the refusal has to come from
      // the file's type.
      const int reader = withReader ? open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
      const std::string problem = sf_test::RunInChildWithin(5s, [&]() -> std::string {
        RegularFile opened;
        std::string message;
        if (RegularFile::OpenForAppending(path, opened, message) != FileStatus::Failed) {
          return "was opened";
        }
        if (opened.IsOpen()) return "left open";
        return message.find(reason) == std::string::npos ? "wrong reason: " + message : "";
      });
      EXPECT_EQ(problem, "");
      if (reader >= 0) close(reader);
    }
  }
}

TEST_F(RegularFileTest, AppendingWithoutFollowingLinksRefusesALinkAndLeavesItsTargetAlone) {
  const std::filesystem::path outside = Write("outside.txt", "kept");
  std::filesystem::create_symlink(outside, folder_ / "linked.log");
  std::filesystem::create_symlink(folder_ / "nowhere.txt", folder_ / "dangling.log");
  for (const char* name : {"linked.log", "dangling.log"}) {
    SCOPED_TRACE(name);
    RegularFile opened;
    std::string error;
    EXPECT_EQ(RegularFile::OpenForAppending(folder_ / name, opened, error, Links::Refuse), FileStatus::Failed);
    EXPECT_NE(error.find("is a symbolic link"), std::string::npos) << error;
    EXPECT_FALSE(opened.IsOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere.txt")) << "the dangling link's target was created";
  std::string kept;
  std::string error;
  ASSERT_EQ(ReadRegularFile(outside, 100, kept, error), FileStatus::Ok);
  EXPECT_EQ(kept, "kept");
}

// What may be found where the writer puts its temporary file or its result, and what must come
// of it: never a block, never a write through a link or into a pipe.
struct InTheWayCase {
  const char* what;
  std::function<void(const std::filesystem::path& target, const std::filesystem::path& temp)> plant;
  bool written;
  const char* reason;  // when not written
};

TEST_F(RegularFileTest, ReplacingAFileNeverWritesThroughWhatWasPlantedInItsWayNorBlocks) {
  const std::filesystem::path outside = folder_ / "outside.txt";
  const std::vector<InTheWayCase> cases = {
      {"nothing", [](const auto&, const auto&) {}, true, ""},
      {"an old file", [](const auto& target, const auto&) { std::ofstream(target) << "old"; }, true, ""},
      {"a temporary left by a crash",
       [](const auto&, const auto& temp) { std::ofstream(temp) << "half a fi"; }, true, ""},
      {"a link as the temporary",
       [&](const auto&, const auto& temp) { std::filesystem::create_symlink(outside, temp); }, true, ""},
      {"a dangling link as the temporary",
       [&](const auto&, const auto& temp) { std::filesystem::create_symlink(folder_ / "made.txt", temp); }, true, ""},
      {"a pipe as the temporary", [](const auto&, const auto& temp) { mkfifo(temp.c_str(), 0600); }, true, ""},
      {"a link as the file",
       [&](const auto& target, const auto&) { std::filesystem::create_symlink(outside, target); }, true, ""},
      {"a folder as the temporary",
       [](const auto&, const auto& temp) { std::filesystem::create_directory(temp); }, false, "is a directory"},
      {"a pipe as the file", [](const auto& target, const auto&) { mkfifo(target.c_str(), 0600); }, false,
       "is a named pipe"},
      {"a folder as the file",
       [](const auto& target, const auto&) { std::filesystem::create_directory(target); }, false, "is a directory"},
  };
  for (const InTheWayCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path place = folder_ / "case";
    std::filesystem::remove_all(place);
    std::filesystem::create_directory(place);
    std::ofstream(outside, std::ios::trunc) << "outside";
    const std::filesystem::path target = place / "settings.json";
    const std::filesystem::path temp = place / "settings.json.tmp";
    c.plant(target, temp);
    const std::string problem = sf_test::RunInChildWithin(5s, [&]() -> std::string {
      std::string error;
      const bool ok = ReplaceRegularFile(target, "new", ".tmp", error);
      if (ok != c.written) return ok ? "was written" : "was not written: " + error;
      if (!ok && error.find(c.reason) == std::string::npos) return "wrong reason: " + error;
      return {};
    });
    EXPECT_EQ(problem, "");
    std::string text;
    std::string error;
    ASSERT_EQ(ReadRegularFile(outside, 100, text, error), FileStatus::Ok);
    EXPECT_EQ(text, "outside") << "written through a link";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "made.txt")) << "a link's target was created";
    if (c.written) {
      EXPECT_FALSE(std::filesystem::is_symlink(target));
      ASSERT_EQ(ReadRegularFile(target, 100, text, error), FileStatus::Ok) << error;
      EXPECT_EQ(text, "new");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp))) << "the temporary stayed";
    }
  }
}

}  // namespace
}  // namespace engine
