#include "platform/engine/base/content_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

class ContentPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(content / "ads" / "deeper");
    std::ofstream(content / "ads" / "ads.json") << "{}";
    std::ofstream(folder.path() / "outside.json") << "{}";
    std::filesystem::create_symlink(folder.path() / "outside.json", content / "ads" / "out.json");
    std::filesystem::create_symlink(content / "ads" / "ads.json", content / "ads" / "in.json");
    std::filesystem::create_symlink(folder.path(), content / "up");
  }
  testsupport::TempFolder folder;
  std::filesystem::path content = folder.path() / "content";
};

TEST_F(ContentPathTest, PathsThatStayInsideResolveUnderTheContentFolder) {
  for (const char* path : {"ads/ads.json", "./ads/ads.json", "ads/deeper/../ads.json", "ads/in.json",
                           "ads/not-there-yet.json"}) {
    SCOPED_TRACE(path);
    std::filesystem::path resolved;
    EXPECT_EQ(ResolveContentPath(content, path, resolved), "");
    EXPECT_EQ(resolved.parent_path(), std::filesystem::canonical(content / "ads"));
  }
}

TEST_F(ContentPathTest, PathsThatLeadElsewhereAreRefusedWithTheReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "is empty"},
      {"/dev/zero", "is an absolute path"},
      {"/proc/self/environ", "is an absolute path"},
      {"../../../../etc/passwd", "leads outside the content folder"},
      {"ads/../../outside.json", "leads outside the content folder"},
      {"..", "leads outside the content folder"},
      {"ads/out.json", "leads outside the content folder"},
      {"up/outside.json", "leads outside the content folder"},
      {std::string("ads/ads.json\0/../../x", 20), "holds a NUL"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    std::filesystem::path resolved = "left over";
    const std::string problem = ResolveContentPath(content, path, resolved);
    EXPECT_NE(problem.find(reason), std::string::npos) << problem;
    EXPECT_TRUE(resolved.empty());
  }
}

TEST_F(ContentPathTest, AContentFolderThatIsItselfALinkStillWorks) {
  std::filesystem::create_symlink(content, folder.path() / "linked-content");
  std::filesystem::path resolved;
  EXPECT_EQ(ResolveContentPath(folder.path() / "linked-content", "ads/ads.json", resolved), "");
  EXPECT_EQ(resolved, std::filesystem::canonical(content / "ads" / "ads.json"));
}

}  // namespace
}  // namespace engine
