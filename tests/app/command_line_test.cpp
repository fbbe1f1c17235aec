/*
 * Checks how ParseCommandLine handles the --data-dir option. A usable folder is stored exactly as
 * typed, while a bad one makes the call return false with a message and leaves the folder unset.
 */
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
  // An empty value and a missing one are told apart, each with its own message.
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

}  // namespace
}  // namespace app
