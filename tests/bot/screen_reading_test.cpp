#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bot/look_control.h"
#include "bot/screen_reader.h"

namespace {

struct TextCase {
  std::string text;
  std::optional<int> value;
};

TEST(ScreenReadingTest, KillCounterReadsTheKillsBeforeTheSlash) {
  const TextCase cases[] = {
      {"0/3", 0}, {"12/20", 12}, {"3/3", 3}, {"", std::nullopt}, {"3", std::nullopt},
      {"a/3", std::nullopt}, {"3/", std::nullopt}, {"-1/3", std::nullopt},
  };
  for (const TextCase& c : cases) EXPECT_EQ(bot::ParseKillCounter(c.text), c.value) << "'" << c.text << "'";
}

TEST(ScreenReadingTest, CountdownReadsMinutesAndSeconds) {
  const TextCase cases[] = {
      {"00 : 00", 0}, {"01 : 00", 60}, {"07 : 30", 450}, {"00 : 59", 59},
      {"00 : 60", std::nullopt}, {"00 00", std::nullopt}, {"x : 10", std::nullopt}, {"", std::nullopt},
  };
  for (const TextCase& c : cases) EXPECT_EQ(bot::ParseCountdown(c.text), c.value) << "'" << c.text << "'";
}

TEST(LookControlTest, TurnTakesTheShortWayRound) {
  EXPECT_FLOAT_EQ(bot::TurnBetween(170, -170), 20);
  EXPECT_FLOAT_EQ(bot::TurnBetween(-170, 170), -20);
  EXPECT_FLOAT_EQ(bot::TurnBetween(0, 90), 90);
  EXPECT_FLOAT_EQ(bot::TurnBetween(10, 10), 0);
}

TEST(LookControlTest, YawIsClockwiseFromForwardAndPitchIsUp) {
  EXPECT_NEAR(bot::YawOf({1, 0, 0}), 90, 1e-4);   // right of +z
  EXPECT_NEAR(bot::YawOf({0, 0, -1}), 180, 1e-4);
  EXPECT_NEAR(bot::PitchOf({0, 1, 1}), 45, 1e-4);
  EXPECT_NEAR(bot::PitchOf({0, -1, 1}), -45, 1e-4);
}

}  // namespace
