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

// Numbers outside an option's range, and options the run given would ignore: each a usage error
// (the caller exits 2) with one line naming the option.
TEST(CommandLineTest, NumbersOutsideTheirRangeAndOptionsWithoutEffectAreUsageErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--autoplay", "--frame-time", "1e-30"}, "--frame-time needs seconds from 0.0001 to 1, not '1e-30'"},
      {{"--frame-time", "0"}, "--frame-time needs seconds from 0.0001 to 1, not '0'"},
      {{"--frame-time", "nan"}, "--frame-time needs seconds from 0.0001 to 1, not 'nan'"},
      {{"--frame-time", "inf"}, "--frame-time needs seconds from 0.0001 to 1, not 'inf'"},
      {{"--frame-time", "2"}, "--frame-time needs seconds from 0.0001 to 1, not '2'"},
      {{"--frames", "-1"}, "--frames needs a whole number of frames from 0 to 100000000, not '-1'"},
      {{"--frames", "100000001"}, "--frames needs a whole number of frames from 0 to 100000000, not '100000001'"},
      {{"--frames", "99999999999"}, "--frames needs a whole number of frames from 0 to 100000000, not '99999999999'"},
      {{"--autoplay", "--missions", "0"}, "--missions needs a whole number from 1 to 1000000, not '0'"},
      {{"--autoplay", "--missions", "1000001"}, "--missions needs a whole number from 1 to 1000000, not '1000001'"},
      {{"--level", "-1"}, "--level needs a level number from 0, not '-1'"},
      {{"--seed", "-5"}, "--seed needs a whole number, not '-5'"},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number, not '18446744073709551616'"},
      {{"--hold-fire"}, "--hold-fire is for the bot; it has no effect without --autoplay"},
      {{"--missions", "3"}, "--missions is for the bot; it has no effect without --autoplay"},
      {{"--bot", "human"}, "--bot is for the bot; it has no effect without --autoplay"},
      {{"--autoplay", "--bot", "Human"}, "--bot needs sharp or human, not 'Human'"},
      {{"--autoplay", "--bot", "--level"}, "--bot needs sharp or human, not '--level'"},
      {{"--headless", "--level", "3"}, "--level has no effect in a --headless run without --autoplay: no mission starts there"},
      {{"--headless", "--screenshot", "shot.png"}, "--screenshot needs a window; it has no effect with --headless"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    Options options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, options, error));
    EXPECT_EQ(error, message);
  }
}

TEST(CommandLineTest, TheRangesEdgesAndTheBotsOptionsWithTheBotAreAccepted) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frame-time", "0.0001"},
      {"--frame-time", "1"},
      {"--frames", "0"},
      {"--frames", "100000000"},
      {"--seed", "18446744073709551615"},
      {"--autoplay", "--level", "14", "--hold-fire", "--missions", "1000000", "--frame-time", "0.0001"},
      {"--level", "3"},  // a window run starts that mission
      {"--screenshot", "shot.png", "--frames", "3"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    Options options;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(args, options, error)) << error;
  }
}

TEST(CommandLineTest, TheBotIsSharpUnlessTheHumanOneIsAskedFor) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--autoplay"}, false},
      {{"--autoplay", "--bot", "sharp"}, false},
      {{"--autoplay", "--bot", "human"}, true},
      {{"--autoplay", "--bot", "human", "--bot", "sharp"}, false},  // the last one given
  };
  for (const auto& [args, human] : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(args, options, error)) << error;
    EXPECT_EQ(options.humanBot, human) << args.back();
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
