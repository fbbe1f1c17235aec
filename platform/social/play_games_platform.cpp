/*
 * Serves sign-in, score and progress reports and two screens from local data, with one client kept
 * per runtime by the social service. Authenticate sets the signed-in flag that the reports and
 * screens test first. A report then goes through record(), which opens the player record file on
 * first use, is logged with its outcome, and has its completion queued through Deliver rather than
 * called on the spot.
 */
#include "platform/social/play_games_platform.h"

#include <cmath>
#include <cstdio>

#include "platform/social/social_panels.h"

namespace social {
namespace {

// Rounds down so that unfinished progress never reads as complete: 99.7 gives "99%", where plain
// "%.0f" formatting would give "100%".
std::string PercentText(double progress) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", std::floor(progress));
  return text;
}

}  // namespace

// An existing client gets the whole configuration replaced but keeps its sign-in state and request
// lists, so the new values count from the next Authenticate. This does not make the client active;
// Activate does.
PlayGamesPlatform& PlayGamesPlatform::InitializeInstance(engine::Runtime& runtime,
                                                         PlayGamesClientConfiguration configuration) {
  SocialService& social = Social(runtime);
  PlayGamesPlatform* client = social.Kept<PlayGamesPlatform>();
  if (!client) client = &social.Keep(std::make_unique<PlayGamesPlatform>(runtime));
  client->configuration_ = std::move(configuration);
  return *client;
}

PlayGamesPlatform& PlayGamesPlatform::Activate(engine::Runtime& runtime) {
  SocialService& social = Social(runtime);
  PlayGamesPlatform* client = social.Kept<PlayGamesPlatform>();
  if (!client) client = &social.Keep(std::make_unique<PlayGamesPlatform>(runtime));
  social.SetActive(client);
  return *client;
}

PlayGamesPlatform* PlayGamesPlatform::Instance(engine::Runtime& runtime) {
  return Social(runtime).Kept<PlayGamesPlatform>();
}

PlayGamesPlatform::PlayGamesPlatform(engine::Runtime& runtime) : runtime_(runtime) {}

PlayerRecordFile& PlayGamesPlatform::record() {
  if (!record_) {
    record_ = std::make_unique<PlayerRecordFile>(runtime_.dataFolders().data / PlayerRecordFile::kFileName,
                                                 runtime_.log());
  }
  return *record_;
}

void PlayGamesPlatform::Authenticate(Completion done) {
  ++signInRequests_;
  signedIn_ = configuration_.signInSucceeds && !configuration_.applicationId.empty();
  if (signedIn_) record();  // a damaged record is set aside at sign-in, before any report
  Social(runtime_).Deliver(std::move(done), signedIn_);
}

// A refused report is still logged with succeeded false and still answered. The signed-in and id
// tests come first, so a refused score never touches the record.
void PlayGamesPlatform::ReportScore(int64_t score, const std::string& leaderboardId, Completion done) {
  bool succeeded = signedIn_ && !leaderboardId.empty();
  if (succeeded) succeeded = record().RecordScore(leaderboardId, score);
  scoreRequests_.push_back(ScoreRequest{score, leaderboardId, succeeded});
  Social(runtime_).Deliver(std::move(done), succeeded);
}

void PlayGamesPlatform::ReportProgress(const std::string& achievementId, double progress, Completion done) {
  bool succeeded = signedIn_ && !achievementId.empty();
  bool unlocked = false;
  // RecordProgress sets unlocked on the report that crosses 100. Going from 80 to 100 shows the
  // pop-up, and a second report of 100 does not.
  if (succeeded) succeeded = record().RecordProgress(achievementId, progress, unlocked);
  progressRequests_.push_back(ProgressRequest{achievementId, progress, succeeded});
  if (unlocked) ShowPopup(runtime_, "Achievement unlocked", popupGravity_ == kGravityBottom);
  Social(runtime_).Deliver(std::move(done), succeeded);
}

void PlayGamesPlatform::ShowLeaderboardUI(const std::string& leaderboardId) {
  std::vector<std::string> rows;
  if (!signedIn_) {
    rows.push_back("Sign in to see the leaderboard");
  } else {
    const auto& scores = record().record().bestScores;
    const auto best = scores.find(leaderboardId);
    rows.push_back(best == scores.end() ? "No score yet" : "Your best: " + std::to_string(best->second));
  }
  ShowPanel(runtime_, kLeaderboardPanel, "Leaderboard", rows);
}

void PlayGamesPlatform::ShowAchievementsUI() {
  std::vector<std::string> rows;
  if (!signedIn_) {
    rows.push_back("Sign in to see your achievements");
  } else {
    const auto& progress = record().record().achievementProgress;
    if (progress.empty()) rows.push_back("No achievements yet");
    // Numbers follow the map's id order, not the order of unlocking, so a new achievement whose id
    // sorts earlier shifts the numbers after it.
    int number = 1;
    for (const auto& [id, percent] : progress) {
      rows.push_back("Achievement " + std::to_string(number++) + ": " +
                     (percent >= 100.0 ? std::string("unlocked") : PercentText(percent)));
    }
  }
  ShowPanel(runtime_, kAchievementsPanel, "Achievements", rows);
}

}  // namespace social
