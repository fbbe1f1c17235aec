/*
 * Checks the parts of the bot that turn the screen into numbers and directions into angles. The
 * text parsers and the angle helpers are tested directly with plain values. ReadScreen is tested
 * on a small canvas with the HUD's object paths, where tests switch objects on and off and read
 * the screen again. Text that does not fit the expected form yields no value instead of a guess.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bot/look_control.h"
#include "bot/screen_reader.h"
#include "platform/engine/ui/widgets.h"
#include "tests/support/engine_fixture.h"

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
  // The plain difference is -340 degrees; adding a full turn gives 20, the shorter way across the
  // 180 degree line.
  EXPECT_FLOAT_EQ(bot::TurnBetween(170, -170), 20);
  EXPECT_FLOAT_EQ(bot::TurnBetween(-170, 170), -20);
  EXPECT_FLOAT_EQ(bot::TurnBetween(0, 90), 90);
  EXPECT_FLOAT_EQ(bot::TurnBetween(10, 10), 0);
}

TEST(LookControlTest, YawIsClockwiseFromForwardAndPitchIsUp) {
  EXPECT_NEAR(bot::YawOf({1, 0, 0}), 90, 1e-4);   // right of +z
  EXPECT_NEAR(bot::YawOf({0, 0, -1}), 180, 1e-4);
  // Equal parts up and forward make 45 degrees; pointing down gives the same angle with a minus
  // sign.
  EXPECT_NEAR(bot::PitchOf({0, 1, 1}), 45, 1e-4);
  EXPECT_NEAR(bot::PitchOf({0, -1, 1}), -45, 1e-4);
}


// The gameplay screen as the bot reads it, on a canvas laid out with the HUD's own paths.
class ScreenOnTheCanvasTest : public testsupport::EngineTest {
 protected:
  // Searches find active objects only, so a test that closes panels starts with them open.
  void StartHud(bool panelsOpen) {
    // Spliced into the scene text as a JSON boolean, so both panels always start in the same
    // state.
    const std::string open = panelsOpen ? "true" : "false";
    WriteScene("Hud", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "KillCounter", "components": [{"type": "Label", "text": "3/5"}]},
        {"name": "Countdown", "components": [{"type": "Label", "text": "01 : 05"}]},
        {"name": "HealthBar", "components": [{"type": "Image", "fillAmount": 0.46}]},
        {"name": "Crosshair", "children": [{"name": "HitMarker", "components": [{"type": "Image"}]}]},
        {"name": "SuccessPanel", "active": )" + open + R"(},
        {"name": "FailPanel", "active": )" + open + R"(}]}]})");
    Start("Hud");
  }
};

TEST_F(ScreenOnTheCanvasTest, ReadsTheCountersTheHealthBarAndTheHitMarker) {
  StartHud(false);
  bot::ScreenReading reading = bot::ReadScreen(runtime());
  EXPECT_TRUE(reading.gameplay);
  EXPECT_EQ(reading.kills, 3);
  // "01 : 05" is 60 + 5 seconds, and the bar's fill of 0.46 is read as 46 percent.
  EXPECT_EQ(reading.secondsLeft, 65);
  EXPECT_EQ(reading.health, 46);
  EXPECT_TRUE(reading.hitMarker);
  EXPECT_EQ(reading.result, bot::Result::None);

  // Fetched while the crosshair is still active, since a search would not find the marker once its
  // parent is hidden.
  engine::Image& marker = Get<engine::Image>(bot::kHitMarker);
  marker.SetEnabled(false);
  EXPECT_FALSE(bot::ReadScreen(runtime()).hitMarker) << "a hidden marker is no hit";
  Object("Canvas/Crosshair").SetActive(false);
  // The image is enabled again, so only the hidden parent can explain the missing hit.
  marker.SetEnabled(true);
  EXPECT_FALSE(bot::ReadScreen(runtime()).hitMarker) << "nor one under a hidden crosshair";
}

TEST_F(ScreenOnTheCanvasTest, AnOpenPanelIsTheResultSuccessReadFirst) {
  StartHud(true);
  // Both panels are open at this point, so the order of the checks decides: success wins over
  // failure.
  EXPECT_EQ(bot::ReadScreen(runtime()).result, bot::Result::Won);
  Object(bot::kSuccessPanel).SetActive(false);
  EXPECT_EQ(bot::ReadScreen(runtime()).result, bot::Result::Lost);
  Object(bot::kFailPanel).SetActive(false);
  EXPECT_EQ(bot::ReadScreen(runtime()).result, bot::Result::None);
}

}  // namespace
