#include "platform/engine/render/screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/bounded_child.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

Pixels TwoByTwo() {
  Pixels p;
  p.width = 2;
  p.height = 2;
  p.rgba.assign(16, 200);
  return p;
}

TEST(ScreenshotTest, WritesAPngAtAPlainPath) {
  testsupport::TempFolder folder;
  const std::filesystem::path path = folder.path() / "shot.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, TwoByTwo(), error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string magic(4, '\0');
  in.read(magic.data(), 4);
  EXPECT_EQ(magic, "\x89PNG");
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

// The path comes from the command line: a pipe or a folder there is refused with the reason,
// never waited on.
TEST(ScreenshotTest, APipeOrAFolderAtThePathIsRefusedWithoutHanging) {
  testsupport::TempFolder folder;
  const std::filesystem::path pipe = folder.path() / "pipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path directory = folder.path() / "folder.png";
  std::filesystem::create_directory(directory);
  for (const auto& [path, reason] : {std::pair{pipe, "is a named pipe"}, std::pair{directory, "is a directory"}}) {
    SCOPED_TRACE(path.string());
    const std::filesystem::path where = path;
    const std::string why = reason;
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&]() -> std::string {
      std::string error;
      if (WritePng(where, TwoByTwo(), error)) return "it was written";
      return error.find(why) == std::string::npos ? "wrong reason: " + error : "";
    });
    EXPECT_EQ(problem, "");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

}  // namespace
}  // namespace engine
