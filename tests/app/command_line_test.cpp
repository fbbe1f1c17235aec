#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(CommandLineTest, DataDirTakesTheFolderAsGiven) {
  Options options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--data-dir", "saves/here", "--headless"}, options, error)) << error;
  ASSERT_TRUE(options.dataDir.has_value());
  EXPECT_EQ(*options.dataDir, "saves/here");
  EXPECT_TRUE(options.headless);
}

TEST(CommandLineTest, DataDirWithoutAUsableNameIsAUsageError) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--data-dir", ""}, "--data-dir needs a folder, not an empty name"},
      {{"--headless", "--data-dir"}, "--data-dir needs a value"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    Options options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, options, error));
    EXPECT_EQ(error, message);
    EXPECT_FALSE(options.dataDir.has_value()) << "no folder is kept from a bad option";
  }
}

TEST(CommandLineTest, DifficultyTakesOnlyEasyNormalOrHard) {
  for (const char* name : {"easy", "normal", "hard"}) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--difficulty", name}, options, error)) << error;
    EXPECT_EQ(options.difficulty, std::optional<std::string>(name));
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--difficulty", "Hard"}, {"--difficulty", "3"}, {"--difficulty"}}) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, options, error));
    EXPECT_NE(error.find("--difficulty"), std::string::npos) << error;
    EXPECT_FALSE(options.difficulty.has_value());
  }
}

}  // namespace
}  // namespace app
