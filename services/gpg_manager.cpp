#include "services/gpg_manager.h"

#include "platform/engine/base/content_path.h"
#include "services/play_games_config.h"

namespace services {
namespace {

constexpr const char* kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};

// Completions outlive nothing of the manager's: they hold only the runtime, whose service
// delivers them.
social::Completion LogOutcome(engine::Runtime& runtime, std::string success, std::string failure) {
  // The init captures move both texts into the closure, so it can run after the caller's strings
  // and the manager are gone. The runtime is held by reference and has to outlive the completion.
  return [&runtime, success = std::move(success), failure = std::move(failure)](bool ok) {
    runtime.log().Info(ok ? success : failure);
  };
}

}  // namespace

GPGManager* GPGManager::_instance = nullptr;

GPGManager* GPGManager::Instance(engine::Runtime& runtime) {
  if (_instance == nullptr) _instance = runtime.FindObjectOfType<GPGManager>();
  // Runs on each successful call, whether the manager was just found by the search or registered
  // earlier.
  if (_instance != nullptr) runtime.DontDestroyOnLoad(_instance->object());
  return _instance;
}

void GPGManager::OnCreated() {
  if (_instance == nullptr) {
    _instance = this;
    runtime().DontDestroyOnLoad(object());
    LoadConfiguration();
  } else if (_instance != this) {
    // The copy removes its object without reading the configuration or touching _instance, so the
    // live manager stays registered.
    runtime().Destroy(object());
  }
}

void GPGManager::OnStarted() {
  // Keeps a copy from signing in even if its start still runs after it asked to be destroyed.
  if (_instance == this) SignIn();
}

void GPGManager::OnDestroyed() {
  // A discarded copy comes through here too; without the check it would unregister the live
  // manager.
  if (_instance == this) _instance = nullptr;
}

void GPGManager::LoadConfiguration() {
  if (ConfigFile.empty()) {
    runtime().log().Warning("GPGManager on '" + object().path() +
                            "': field \"ConfigFile\" names no file; running without sign-in");
    return;
  }
  std::filesystem::path path;
  if (std::string problem = engine::ResolveContentPath(runtime().contentDir(), ConfigFile, path); !problem.empty()) {
    runtime().log().Warning("GPGManager on '" + object().path() + "', field \"ConfigFile\" ('" + ConfigFile +
                            "'): " + problem + "; running without sign-in");
    return;
  }
  PlayGamesConfigResult read = ReadPlayGamesConfig(path);
  if (!read.config) {
    runtime().log().Warning("GPGManager on '" + object().path() + "', field \"ConfigFile\": " + read.problem +
                            "; running without sign-in");
    return;
  }
  client_ = std::move(read.config->client);
  LeaderboardID = std::move(read.config->LeaderboardID);
  AchievementIDs = std::move(read.config->AchievementIDs);
  configured_ = true;
}

void GPGManager::SignIn() {
  if (!configured_) return;
  social::PlayGamesPlatform::InitializeInstance(runtime(), client_);
  social::PlayGamesPlatform::Activate(runtime());
  social::SocialPlatform* platform = social::Social(runtime()).active();
  // The completion captures the runtime and not this, so it does not depend on the manager still
  // existing when the answer arrives.
  engine::Runtime& rt = runtime();
  platform->localUser().Authenticate([&rt](bool success) {
    if (success) {
      // The active platform is looked up anew when the answer comes. The cast gives null for
      // another kind of platform, and the popup setting is then skipped.
      auto* client = dynamic_cast<social::PlayGamesPlatform*>(social::Social(rt).active());
      if (client) client->SetGravityForPopups(social::kGravityBottom);
    } else {
      rt.log().Info("Login Failed");
    }
  });
}

void GPGManager::postScore(int score) {
  // Built before the platform lookup so that both paths share the same pair of lines: without a
  // platform, done(false) logs "Score post Failed" at once.
  social::Completion done = LogOutcome(runtime(), "Score post Success", "Score post Failed");
  social::SocialPlatform* platform = social::Social(runtime()).active();
  if (!platform) {
    // Without configuration there is no service to report to: the report fails as one would.
    done(false);
    return;
  }
  platform->ReportScore(static_cast<int64_t>(score), LeaderboardID, std::move(done));
}

void GPGManager::ShowLeaderboard() {
  // Logged before the client is looked up, so the line appears even when no screen can open.
  runtime().log().Info("learderboard");
  if (auto* client = social::PlayGamesPlatform::Instance(runtime())) client->ShowLeaderboardUI(LeaderboardID);
}

void GPGManager::ShowAchievement() {
  runtime().log().Info("Achievements");
  if (social::SocialPlatform* platform = social::Social(runtime()).active()) platform->ShowAchievementsUI();
}

void GPGManager::ReportAchievement(int number, double progress) {
  // Compares the one-based number with the count of ids. With three ids, number 3 passes and uses
  // entry 2, while 4 is refused with a warning before an ordinal or an id is looked up.
  if (static_cast<size_t>(number) > AchievementIDs.size()) {
    runtime().log().Warning("GPGManager: achievement " + std::to_string(number) +
                            " has no id (AchievementIDs holds " + std::to_string(AchievementIDs.size()) +
                            "); nothing reported");
    return;
  }
  const std::string ordinal = kOrdinals[number - 1];
  social::Completion done = LogOutcome(runtime(), ordinal + " achievement Success", ordinal + " achievement Failed");
  social::SocialPlatform* platform = social::Social(runtime()).active();
  if (!platform) {
    done(false);
    return;
  }
  platform->ReportProgress(AchievementIDs[static_cast<size_t>(number - 1)], progress, std::move(done));
}

void GPGManager::UnlockAchievment01(float progress) { ReportAchievement(1, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment02(float progress) { ReportAchievement(2, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment03(float progress) { ReportAchievement(3, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment04(float progress) { ReportAchievement(4, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment05(float progress) { ReportAchievement(5, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment06(float progress) { ReportAchievement(6, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment07(float progress) { ReportAchievement(7, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment08(float progress) { ReportAchievement(8, static_cast<double>(progress)); }
void GPGManager::UnlockAchievment09() { ReportAchievement(9, 100.0); }
void GPGManager::UnlockAchievment10() { ReportAchievement(10, 100.0); }

void GPGManager::Describe(engine::Describer<GPGManager>& d) {
  d.Field("ConfigFile", &GPGManager::ConfigFile);
  d.Operation("postScore", &GPGManager::postScore);
  d.Operation("ShowLeaderboard", &GPGManager::ShowLeaderboard);
  d.Operation("ShowAchievement", &GPGManager::ShowAchievement);
  d.Operation("UnlockAchievment09", &GPGManager::UnlockAchievment09);
  d.Operation("UnlockAchievment10", &GPGManager::UnlockAchievment10);
}

}  // namespace services
