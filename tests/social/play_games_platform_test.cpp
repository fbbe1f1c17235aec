#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/engine/ui/widgets.h"
#include "platform/social/play_games_platform.h"
#include "platform/social/player_record.h"
#include "platform/social/social_panels.h"
#include "tests/support/bounded_child.h"
#include "tests/support/engine_fixture.h"

namespace {

using social::PlayGamesPlatform;

class PlayGamesPlatformTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    social::RegisterSocialComponents();
    EngineTest::SetUp();
    WriteScene("Menu", R"({"objects": [{"name": "Canvas"}]})");
    Start("Menu");
  }
  std::filesystem::path RecordFile() { return runtime().dataFolders().data / social::PlayerRecordFile::kFileName; }
  // A client signed in (or not) as `configuration` says, the outcome delivered.
  PlayGamesPlatform& SignedIn(social::PlayGamesClientConfiguration configuration = {"app-1", "client-1", true}) {
    PlayGamesPlatform::InitializeInstance(runtime(), std::move(configuration));
    PlayGamesPlatform& client = PlayGamesPlatform::Activate(runtime());
    client.localUser().Authenticate([this](bool ok) { signInOutcome = ok ? 1 : 0; });
    RunFrames(1);
    return client;
  }
  // -1 means no answer yet, 0 a failure and 1 a success, so a test can tell a pending sign-in from
  // a failed one.
  int signInOutcome = -1;
};

TEST_F(PlayGamesPlatformTest, ActivateMakesTheClientTheActivePlatform) {
  EXPECT_EQ(social::Social(runtime()).active(), nullptr);
  EXPECT_EQ(PlayGamesPlatform::Instance(runtime()), nullptr);
  // No InitializeInstance comes first: Activate creates the client even without a configuration,
  // and Instance stays null until then.
  PlayGamesPlatform& client = PlayGamesPlatform::Activate(runtime());
  EXPECT_EQ(social::Social(runtime()).active(), &client);
  EXPECT_EQ(PlayGamesPlatform::Instance(runtime()), &client);
}

struct SignInCase {
  social::PlayGamesClientConfiguration configuration;
  bool succeeds;
};

class SignInTest : public PlayGamesPlatformTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTest, SucceedsOrFailsByConfigurationOnALaterFrame) {
  PlayGamesPlatform::InitializeInstance(runtime(), GetParam().configuration);
  PlayGamesPlatform& client = PlayGamesPlatform::Activate(runtime());
  client.localUser().Authenticate([this](bool ok) { signInOutcome = ok ? 1 : 0; });
  EXPECT_EQ(signInOutcome, -1);  // never inside the call
  RunFrames(1);
  EXPECT_EQ(signInOutcome, GetParam().succeeds ? 1 : 0);
  EXPECT_EQ(client.localUser().authenticated(), GetParam().succeeds);
  EXPECT_EQ(client.signInRequests(), 1);
}

// The bool alone does not decide: the last row passes true and still expects a failure.
INSTANTIATE_TEST_SUITE_P(Cases, SignInTest,
                         ::testing::Values(SignInCase{{"app-1", "client-1", true}, true},
                                           SignInCase{{"app-1", "", true}, true},
                                           SignInCase{{"app-1", "client-1", false}, false},
                                           SignInCase{{"", "client-1", true}, false}));

TEST_F(PlayGamesPlatformTest, ReportsWhileSignedOutFailAndWriteNothing) {
  PlayGamesPlatform& client = SignedIn({"app-1", "client-1", false});
  // A failure adds 1 and a success 100, so 2 means that both callbacks ran and both failed; one of
  // each would give 101.
  int outcomes = 0;
  client.ReportScore(7, "board", [&](bool ok) { outcomes += ok ? 100 : 1; });
  client.ReportProgress("ach", 50, [&](bool ok) { outcomes += ok ? 100 : 1; });
  RunFrames(1);
  EXPECT_EQ(outcomes, 2);
  ASSERT_EQ(client.scoreRequests().size(), 1u);
  EXPECT_FALSE(client.scoreRequests()[0].succeeded);
  EXPECT_FALSE(std::filesystem::exists(RecordFile()));
}

TEST_F(PlayGamesPlatformTest, BestScoresAndProgressOutliveARestart) {
  PlayGamesPlatform& client = SignedIn();
  bool last = false;
  // The lower values 5 and 20 come second and must not replace 7 and 30, and 250 is cut to 100, as
  // the reads after the restart show.
  client.ReportScore(7, "board", [&](bool ok) { last = ok; });
  client.ReportScore(5, "board", {});
  client.ReportProgress("ach", 30, {});
  client.ReportProgress("ach", 20, {});
  client.ReportProgress("other", 250, {});
  RunFrames(1);
  EXPECT_TRUE(last);
  ASSERT_EQ(client.scoreRequests().size(), 2u);
  EXPECT_EQ(client.scoreRequests()[1].score, 5);
  EXPECT_TRUE(client.scoreRequests()[1].succeeded);

  Restart();
  Start("Menu");
  PlayGamesPlatform& again = SignedIn();
  const social::PlayerRecord& record = again.record().record();
  EXPECT_EQ(record.bestScores.at("board"), 7);
  EXPECT_DOUBLE_EQ(record.achievementProgress.at("ach"), 30.0);
  EXPECT_DOUBLE_EQ(record.achievementProgress.at("other"), 100.0);
}

// Values a hand-edited or foreign record may hold that are not damage: read, held in range.
struct OutOfRangeCase {
  const char* name;
  const char* text;
  int64_t bestScore;
  double progress;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* out) { *out << c.name; }

class OutOfRangeRecordTest : public PlayGamesPlatformTest, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRangeRecordTest, IsReadHeldInRange) {
  testsupport::WriteText(RecordFile(), GetParam().text);
  const social::PlayerRecord& record = SignedIn().record().record();
  EXPECT_EQ(record.bestScores.at("board"), GetParam().bestScore);
  EXPECT_DOUBLE_EQ(record.achievementProgress.at("ach"), GetParam().progress);
  EXPECT_EQ(logs().Count("is damaged"), 0u);
}

constexpr int64_t kTopScore = std::numeric_limits<int64_t>::max();
INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfRangeRecordTest,
    ::testing::Values(
        OutOfRangeCase{"LargestUnsigned", R"({"bestScores": {"board": 18446744073709551615}, "achievementProgress": {"ach": 40}})",
                       kTopScore, 40.0},
        OutOfRangeCase{"OnePastTheTop", R"({"bestScores": {"board": 9223372036854775808}, "achievementProgress": {"ach": 100}})",
                       kTopScore, 100.0},
        OutOfRangeCase{"TheTop", R"({"bestScores": {"board": 9223372036854775807}, "achievementProgress": {"ach": 0}})",
                       kTopScore, 0.0},
        OutOfRangeCase{"ProgressAbove100", R"({"bestScores": {"board": -3}, "achievementProgress": {"ach": 250.5}})", -3,
                       100.0},
        OutOfRangeCase{"ProgressBelow0", R"({"bestScores": {"board": 0}, "achievementProgress": {"ach": -20}})", 0, 0.0}),
    [](const auto& param) { return std::string(param.param.name); });

class DamagedRecordTest : public PlayGamesPlatformTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedRecordTest, IsSetAsideWithOneLineNamingBothPathsAndTheRecordStartsFresh) {
  testsupport::WriteText(RecordFile(), GetParam());
  // += appends to the path's text with no separator, unlike /. Since the name ending in 1 is
  // taken, the damaged file has to go to the one ending in 2.
  testsupport::WriteText(std::filesystem::path(RecordFile()) += ".damaged-1", "an older one");
  PlayGamesPlatform& client = SignedIn();
  const std::filesystem::path aside = std::filesystem::path(RecordFile()) += ".damaged-2";
  ASSERT_TRUE(std::filesystem::exists(aside));
  std::ifstream in(aside);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), GetParam());
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "is damaged"), 1u);
  // The closing quote matters: the name of the file set aside starts with the record's path, so
  // without it both would match here.
  EXPECT_EQ(logs().Count("\"" + RecordFile().string() + "\""), 1u);
  EXPECT_EQ(logs().Count("\"" + aside.string() + "\""), 1u);
  EXPECT_TRUE(client.record().record().bestScores.empty());
  EXPECT_TRUE(client.record().writable());

  // No frame runs between this report and the restart, so the score must be saved without waiting
  // for one.
  client.ReportScore(3, "board", {});
  Restart();
  Start("Menu");
  EXPECT_EQ(SignedIn().record().record().bestScores.at("board"), 3);
  EXPECT_EQ(logs().Count("is damaged"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRecordTest,
                         ::testing::Values("{\"bestScores\": {\"board\": 7", "", "[1, 2]",
                                           "{\"bestScores\": {\"board\": \"seven\"}}",
                                           "{\"bestScores\": {\"board\": 7.5}}",
                                           "{\"achievementProgress\": [50]}",
                                           "{\"bestScores\": {\"board\": 1e400}}"));

TEST_F(PlayGamesPlatformTest, TheLeaderboardPanelShowsTheBestScoreAndItsButtonClosesIt) {
  PlayGamesPlatform& client = SignedIn();
  client.ShowLeaderboardUI("board");
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialLeaderboardPanel/Row0"), "No score yet");
  client.ReportScore(42, "board", {});
  client.ShowLeaderboardUI("board");  // replaces the panel showing
  RunFrames(1);
  EXPECT_EQ(runtime().FindObjectsOfType<social::SocialPanel>().size(), 1u);
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialLeaderboardPanel/Title"), "Leaderboard");
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialLeaderboardPanel/Row0"), "Your best: 42");
  EXPECT_TRUE(engine::ui::Press(runtime(), "SocialLeaderboardPanel/CloseButton"));
  RunFrames(1);
  EXPECT_EQ(runtime().Find("SocialLeaderboardPanel"), nullptr);
}

TEST_F(PlayGamesPlatformTest, TheAchievementPanelListsProgressAndSaysWhenSignedOut) {
  PlayGamesPlatform& client = SignedIn();
  client.ReportProgress("a", 50, {});
  client.ReportProgress("b", 100, {});
  client.ShowAchievementsUI();
  // Rows count from 0 in the object names and from 1 in the text, and full progress reads as
  // unlocked instead of 100%.
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialAchievementsPanel/Row0"), "Achievement 1: 50%");
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialAchievementsPanel/Row1"), "Achievement 2: unlocked");

  Restart();
  Start("Menu");
  // Progress saved before the restart is still on disk, so the message must come from being signed
  // out, not from an empty record.
  SignedIn({"app-1", "", false}).ShowAchievementsUI();
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialAchievementsPanel/Row0"), "Sign in to see your achievements");
}

TEST_F(PlayGamesPlatformTest, AnUnlockPopsUpWhereTheGravitySaysAndGoesEvenWhilePaused) {
  PlayGamesPlatform& client = SignedIn();
  // Set before the report, since the pop-up appears within the ReportProgress call and is placed
  // by then.
  client.SetGravityForPopups(social::kGravityBottom);
  client.ReportProgress("a", 100, {});
  const engine::UiRect& rect = Get<engine::UiRect>(social::kPopup);
  EXPECT_FLOAT_EQ(rect.anchorMin.y, 0.1f);  // anchors count from the bottom
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialPopup/Text"), "Achievement unlocked");
  client.ReportProgress("a", 100, {});  // already unlocked: no second pop-up
  runtime().clock().SetTimeScale(0);
  // With time scale 0, a pop-up on game time would never go. It has to last beyond 170 frames and
  // be gone by 185, so it runs on time that the pause does not stop.
  RunFrames(170);
  EXPECT_NE(runtime().Find(social::kPopup), nullptr);
  RunFrames(15);
  EXPECT_EQ(runtime().Find(social::kPopup), nullptr);
}


// The record is written beside itself and renamed over; what someone put under the name of the
// file beside must neither hang the write nor receive it.
class PlantedPartialTest : public PlayGamesPlatformTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlantedPartialTest, TheRecordIsStillWrittenAndNothingOutsideIsTouched) {
  const std::filesystem::path file = RecordFile();
  const std::filesystem::path partial = std::filesystem::path(file) += ".partial";
  const std::filesystem::path outside = file.parent_path().parent_path() / "outside.txt";
  std::filesystem::create_directories(file.parent_path());
  testsupport::WriteText(outside, "not the game's");
  if (std::string(GetParam()) == "pipe") {
    ASSERT_EQ(mkfifo(partial.c_str(), 0600), 0);
  } else {
    std::filesystem::create_symlink(outside, partial);
  }
  const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&]() -> std::string {
    engine::Log log;
    social::PlayerRecordFile record(file, log);
    if (!record.RecordScore("board", 12)) return "not written";
    social::PlayerRecordFile again(file, log);
    return again.record().bestScores.count("board") == 1 ? "" : "not read back";
  });
  EXPECT_EQ(problem, "");
  std::ifstream in(outside);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "not the game's");
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedPartialTest, ::testing::Values("pipe", "link"));

}  // namespace
