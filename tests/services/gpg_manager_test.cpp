#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/engine/ui/widgets.h"
#include "tests/services/gpg_fixture.h"

namespace {

using services::GPGManager;

class GPGManagerTest : public testsupport::GpgTest {};

TEST_F(GPGManagerTest, InstanceIsNoneBeforeAnyManagerExists) {
  Start("Plain");
  EXPECT_EQ(GPGManager::Instance(runtime()), nullptr);
  RunFrames(2);
  EXPECT_EQ(client(), nullptr);  // nothing signed in
}

TEST_F(GPGManagerTest, ALaterCopyDestroysItselfAndNeverSignsIn) {
  Start("First");
  GPGManager* first = GPGManager::Instance(runtime());
  ASSERT_NE(first, nullptr);
  RunFrames(2);
  ASSERT_NE(client(), nullptr);
  EXPECT_EQ(client()->signInRequests(), 1);

  ASSERT_TRUE(runtime().LoadScene("Second"));
  RunFrames(3);
  // The copy loaded with Second gives way, not the first: the pointer, the count of one and the
  // single sign-in request must all be unchanged three frames later.
  EXPECT_EQ(GPGManager::Instance(runtime()), first);
  EXPECT_EQ(runtime().FindObjectsOfType<GPGManager>().size(), 1u);
  EXPECT_EQ(client()->signInRequests(), 1);
}

TEST_F(GPGManagerTest, InstanceRegistersTheManagerItFindsWhenNoneIsRegistered) {
  Start("First");
  GPGManager* live = runtime().FindObjectOfType<GPGManager>();
  // Clears the registered pointer while the manager's object lives on, so the next Instance call
  // has to search the runtime for it.
  GPGManager::ResetForNewRuntime();
  EXPECT_EQ(GPGManager::Instance(runtime()), live);
  ASSERT_TRUE(runtime().LoadScene("Plain"));
  RunFrames(2);
  EXPECT_EQ(GPGManager::Instance(runtime()), live);  // its object survived the load
}

TEST_F(GPGManagerTest, ASuccessfulSignInPutsPopUpsAtTheBottom) {
  Start("First");
  RunFrames(1);  // the manager starts and asks
  ASSERT_NE(client(), nullptr);
  EXPECT_EQ(social::Social(runtime()).active(), client());
  RunFrames(1);  // the outcome arrives
  EXPECT_TRUE(client()->authenticated());
  // Set only on success; the failed sign-in test below finds kGravityTop still in place.
  EXPECT_EQ(client()->popupGravity(), social::kGravityBottom);
  EXPECT_FALSE(logs().Contains("Login Failed"));
  EXPECT_EQ(client()->configuration().applicationId, testsupport::kTestApplicationId);
  EXPECT_EQ(manager().LeaderboardID, testsupport::kTestLeaderboard);
  EXPECT_EQ(manager().AchievementIDs, testsupport::kTestAchievementIds);
}

TEST_F(GPGManagerTest, AFailedSignInLogsLoginFailedAndLaterReportsFailThroughTheirCallbacks) {
  WriteContent("config/gpg.json", testsupport::GpgConfig(false));
  Start("First");
  RunFrames(2);
  EXPECT_EQ(logs().Count("Login Failed"), 1u);
  EXPECT_EQ(client()->popupGravity(), social::kGravityTop);
  manager().postScore(7);
  manager().UnlockAchievment02(10);
  RunFrames(1);
  EXPECT_EQ(logs().Count("Score post Failed"), 1u);
  EXPECT_EQ(logs().Count("2nd achievement Failed"), 1u);
  ASSERT_EQ(client()->scoreRequests().size(), 1u);  // it went to the service all the same
}

class PostScoreTest : public GPGManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(PostScoreTest, ReportsTheScoreWidenedTo64BitsToTheLeaderboard) {
  Start("First");
  RunFrames(2);
  manager().postScore(GetParam());
  RunFrames(1);
  ASSERT_EQ(client()->scoreRequests().size(), 1u);
  const social::ScoreRequest& request = client()->scoreRequests()[0];
  // Pins the type at compile time; the comparison below would also pass with a 32-bit field,
  // because each case fits in an int.
  static_assert(std::is_same_v<decltype(request.score), int64_t>);
  EXPECT_EQ(request.score, static_cast<int64_t>(GetParam()));
  EXPECT_EQ(request.leaderboardId, testsupport::kTestLeaderboard);
  EXPECT_EQ(logs().Count("Score post Success"), 1u);
  // The first score is stored whatever its sign: -1 and INT_MIN stay as they are, so a missing
  // record does not count as a best of 0.
  EXPECT_EQ(client()->record().record().bestScores.at(testsupport::kTestLeaderboard), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, PostScoreTest, ::testing::Values(7, 0, -1, INT_MAX, INT_MIN));

// What one achievement is expected to send and log. number counts from 1, so its id sits at number
// - 1; line is the ordinal that the log line starts with.
struct AchievementCase {
  int number;
  std::function<void(GPGManager&)> report;
  double progress;
  const char* line;
};

class AchievementTest : public GPGManagerTest, public ::testing::WithParamInterface<AchievementCase> {};

TEST_P(AchievementTest, ReportsItsIdAndProgressAndLogsItsOrdinal) {
  const AchievementCase& c = GetParam();
  // Each pass gets a new runtime with a fresh log and request list, which is why both counts below
  // are 1 again on the second pass.
  for (bool signIn : {true, false}) {
    WriteContent("config/gpg.json", testsupport::GpgConfig(signIn));
    Restart();
    Start("First");
    RunFrames(2);
    c.report(manager());
    RunFrames(1);
    ASSERT_EQ(client()->progressRequests().size(), 1u);
    EXPECT_EQ(client()->progressRequests()[0].achievementId, testsupport::kTestAchievementIds[c.number - 1]);
    EXPECT_DOUBLE_EQ(client()->progressRequests()[0].progress, c.progress);
    const std::string line = std::string(c.line) + (signIn ? " achievement Success" : " achievement Failed");
    EXPECT_EQ(logs().Lines().back(), line);
    EXPECT_EQ(logs().Count(" achievement "), 1u);
  }
}

// Each row calls its own method through a lambda, since the methods differ in name and the last
// two take no progress and report 100. Row 4 expects 0.1f, not 0.1: the float widened to double is
// about 0.1000000015, too far from 0.1 for EXPECT_DOUBLE_EQ.
INSTANTIATE_TEST_SUITE_P(
    Cases, AchievementTest,
    ::testing::Values(AchievementCase{1, [](GPGManager& m) { m.UnlockAchievment01(12.5f); }, 12.5, "1st"},
                      AchievementCase{2, [](GPGManager& m) { m.UnlockAchievment02(20); }, 20, "2nd"},
                      AchievementCase{3, [](GPGManager& m) { m.UnlockAchievment03(50); }, 50, "3rd"},
                      AchievementCase{4, [](GPGManager& m) { m.UnlockAchievment04(0.1f); }, 0.1f, "4th"},
                      AchievementCase{5, [](GPGManager& m) { m.UnlockAchievment05(99); }, 99, "5th"},
                      AchievementCase{6, [](GPGManager& m) { m.UnlockAchievment06(60); }, 60, "6th"},
                      AchievementCase{7, [](GPGManager& m) { m.UnlockAchievment07(70); }, 70, "7th"},
                      AchievementCase{8, [](GPGManager& m) { m.UnlockAchievment08(100); }, 100, "8th"},
                      AchievementCase{9, [](GPGManager& m) { m.UnlockAchievment09(); }, 100, "9th"},
                      AchievementCase{10, [](GPGManager& m) { m.UnlockAchievment10(); }, 100, "10th"}));

TEST_F(GPGManagerTest, TheNinthReportsAHundredWhateverWasReportedBefore) {
  Start("First");
  RunFrames(2);
  // Goes straight to the client, past the manager, to leave a lower progress of 30 on record for
  // the ninth id, at index 8.
  client()->ReportProgress(testsupport::kTestAchievementIds[8], 30, {});
  manager().UnlockAchievment09();
  RunFrames(1);
  ASSERT_EQ(client()->progressRequests().size(), 2u);
  EXPECT_DOUBLE_EQ(client()->progressRequests()[1].progress, 100.0);
  EXPECT_DOUBLE_EQ(client()->record().record().achievementProgress.at(testsupport::kTestAchievementIds[8]), 100.0);
}

TEST_F(GPGManagerTest, AnAchievementBeyondTheListIsNotReported) {
  WriteContent("config/gpg.json", testsupport::GpgConfig(true, 3));
  Start("First");
  RunFrames(2);
  // With three ids listed, the third is still in range at index 2. The fourth and tenth are turned
  // away with a warning before any request is made, so the fourth gets no outcome line either.
  manager().UnlockAchievment03(50);
  manager().UnlockAchievment04(10);
  manager().UnlockAchievment10();
  RunFrames(1);
  ASSERT_EQ(client()->progressRequests().size(), 1u);
  EXPECT_EQ(client()->progressRequests()[0].achievementId, testsupport::kTestAchievementIds[2]);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "achievement 4 has no id (AchievementIDs holds 3)"), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "achievement 10 has no id"), 1u);
  EXPECT_FALSE(logs().Contains("4th achievement"));
}

TEST_F(GPGManagerTest, TheScreensLogTheirLinesAndOpenThePanels) {
  Start("First");
  RunFrames(2);
  manager().postScore(12);
  manager().ShowLeaderboard();
  EXPECT_EQ(logs().Count("learderboard"), 1u);
  // No frame has run since postScore, so the record that the panel reads is updated within the
  // call; only the callback waits.
  EXPECT_EQ(engine::ui::Text(runtime(), "SocialLeaderboardPanel/Row0"), "Your best: 12");
  manager().ShowAchievement();
  EXPECT_EQ(logs().Count("Achievements"), 1u);
  EXPECT_NE(runtime().Find("SocialAchievementsPanel"), nullptr);
}

TEST_F(GPGManagerTest, OperationsAreBoundByName) {
  Start("First");
  RunFrames(2);
  EXPECT_TRUE(manager().CallOperation("postScore", 9));
  EXPECT_TRUE(manager().CallOperation("UnlockAchievment10"));
  RunFrames(1);
  EXPECT_EQ(client()->scoreRequests().at(0).score, 9);
  EXPECT_TRUE(logs().Contains("10th achievement Success"));
}

// field is the text the warning must contain. It is the quoted key where one is at fault, and
// otherwise the parse position or the kind of value expected.
struct BadConfigCase {
  const char* text;  // nullptr: no file at all
  const char* field;
};

class BadConfigTest : public GPGManagerTest, public ::testing::WithParamInterface<BadConfigCase> {};

TEST_P(BadConfigTest, LogsOneLineNamingFileAndFieldAndTheGameRunsWithoutSignIn) {
  const BadConfigCase& c = GetParam();
  if (c.text) {
    WriteContent("config/gpg.json", c.text);
  } else {
    std::filesystem::remove(config_.contentDir / "config/gpg.json");
  }
  Start("First");
  // Thirty frames give a warning repeated per frame, or a second try at the file, time to show;
  // the counts below allow one.
  RunFrames(30);
  const auto warnings = logs().Count(engine::LogLevel::Warning, "");
  EXPECT_EQ(warnings, 1u);
  EXPECT_EQ(logs().Count("config/gpg.json"), 1u);
  EXPECT_EQ(logs().Count(c.field), 1u);
  EXPECT_EQ(logs().Count("running without sign-in"), 1u);
  EXPECT_FALSE(manager().configured());
  EXPECT_EQ(client(), nullptr);  // never asked to sign in
  // There is no client to take these calls, yet the manager must survive them, and postScore still
  // has to end in its Failed line.
  manager().postScore(7);
  manager().UnlockAchievment01(5);
  RunFrames(1);
  EXPECT_TRUE(logs().Contains("Score post Failed"));
  ExpectNoCredentialLogged();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfigTest,
    ::testing::Values(
        BadConfigCase{nullptr, "\"ConfigFile\""},
        BadConfigCase{"{\"applicationId\": \"app-secret-31337\" \"LeaderboardID\": \"board-secret-4242\"}",
                      "line 1, column"},
        BadConfigCase{"{\"applicationId\": \"app-secret-31337\", \"AchievementIDs\": []}", "\"LeaderboardID\""},
        BadConfigCase{"{\"applicationId\": \"app-secret-31337\", \"LeaderboardID\": \"board-secret-4242\", "
                      "\"AchievementIDs\": \"ach-one-1111\"}",
                      "\"AchievementIDs\""},
        BadConfigCase{"{\"applicationId\": \"\", \"LeaderboardID\": \"board-secret-4242\", \"AchievementIDs\": []}",
                      "\"applicationId\""},
        BadConfigCase{"{\"applicationId\": \"app-secret-31337\", \"LeaderbordID\": \"board-secret-4242\", "
                      "\"AchievementIDs\": []}",
                      "\"LeaderbordID\" is unknown"},
        BadConfigCase{"[\"app-secret-31337\"]", "JSON object"},
        BadConfigCase{"{\"applicationId\": \"app-secret-31337\", \"LeaderboardID\": 1e400}", "beyond the range"}));

// A scene's ConfigFile may only lead to a file inside the content folder.
class RefusedConfigPathTest : public GPGManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedConfigPathTest, IsOneLineNamingTheObjectAndFieldAndTheGameRunsWithoutSignIn) {
  const std::filesystem::path outside = config_.contentDir.parent_path() / "outside.json";
  std::filesystem::copy_file(config_.contentDir / "config/gpg.json", outside,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::create_symlink(outside, config_.contentDir / "config/link.json");
  WriteScene("Odd", std::string(R"({"objects": [{"name": "GPG", "components": [{"type": "GPGManager", "ConfigFile": ")") +
                        GetParam() + R"("}]}]})");
  Start("Odd");
  RunFrames(2);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, ""), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "GPGManager on 'GPG', field \"ConfigFile\" ('" +
                                                        std::string(GetParam()) + "')"),
            1u);
  EXPECT_EQ(logs().Count("running without sign-in"), 1u);
  EXPECT_EQ(client(), nullptr);
  ExpectNoCredentialLogged();
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedConfigPathTest,
                         ::testing::Values("/dev/zero", "../../../../etc/passwd", "/proc/self/environ",
                                           "config/../../outside.json", "config/link.json"));

TEST_F(GPGManagerTest, AnEmptyConfigFileFieldSaysSo) {
  WriteScene("NoFile", R"({"objects": [{"name": "GPG", "components": [{"type": "GPGManager", "ConfigFile": ""}]}]})");
  Start("NoFile");
  RunFrames(2);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "GPGManager on 'GPG': field \"ConfigFile\" names no file"), 1u);
  EXPECT_EQ(client(), nullptr);
}

TEST_F(GPGManagerTest, NoConfiguredValueReachesTheLogInAnyOutcome) {
  for (bool signIn : {true, false}) {
    WriteContent("config/gpg.json", testsupport::GpgConfig(signIn));
    Restart();
    Start("First");
    RunFrames(2);
    manager().postScore(1);
    manager().ShowLeaderboard();
    manager().ShowAchievement();
    manager().UnlockAchievment01(1);
    manager().UnlockAchievment05(5);
    manager().UnlockAchievment09();
    // Loads a copy of the manager while the reports' callbacks are still due; the five frames
    // deliver them and let the copy go before the log is searched.
    ASSERT_TRUE(runtime().LoadScene("Second"));
    RunFrames(5);
    ExpectNoCredentialLogged();
  }
}

}  // namespace
