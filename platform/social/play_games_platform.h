#pragma once
// The online games client, a local stand-in: signs the player in or not as its configuration
// says, keeps scores and achievement progress in the player record file of the saved-data folder,
// and shows the leaderboard and achievement screens as simple panels of UI widgets. It reaches no
// network. It records every request it was given, so tests can see exactly what was asked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/social/player_record.h"
#include "platform/social/social_platform.h"

namespace social {

// What the client signs in with. The ids are credentials of the build: they are never logged.
struct PlayGamesClientConfiguration {
  std::string applicationId;  // sign-in fails without one
  std::string webClientId;
  // The stand-in's control: whether the sign-in succeeds (an application id is needed too).
  bool signInSucceeds = true;
};

// Where the service's pop-ups sit on the screen.
constexpr int kGravityTop = 48;
constexpr int kGravityBottom = 80;

struct ScoreRequest {
  int64_t score = 0;
  std::string leaderboardId;
  bool succeeded = false;
};
struct ProgressRequest {
  std::string achievementId;
  double progress = 0;
  bool succeeded = false;
};

class PlayGamesPlatform final : public SocialPlatform, private LocalUser {
 public:
  // Sets the configuration of the runtime's client, creating the client if needed.
  static PlayGamesPlatform& InitializeInstance(engine::Runtime& runtime, PlayGamesClientConfiguration configuration);
  // Makes the runtime's client (created with a default configuration if there is none) the
  // active social platform.
  static PlayGamesPlatform& Activate(engine::Runtime& runtime);
  // The runtime's client; none before InitializeInstance or Activate.
  static PlayGamesPlatform* Instance(engine::Runtime& runtime);

  explicit PlayGamesPlatform(engine::Runtime& runtime);

  LocalUser& localUser() override { return *this; }
  // Fails while signed out, for an empty id, or when the record cannot be written.
  void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) override;
  void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
  // A panel listing every achievement with its progress, in the active scene.
  void ShowAchievementsUI() override;
  // A panel with the player's best score on that leaderboard, in the active scene.
  void ShowLeaderboardUI(const std::string& leaderboardId);
  // kGravityTop or kGravityBottom; anything else is kept but places pop-ups at the top.
  void SetGravityForPopups(int gravity) { popupGravity_ = gravity; }
  int popupGravity() const { return popupGravity_; }

  bool authenticated() const override { return signedIn_; }
  const PlayGamesClientConfiguration& configuration() const { return configuration_; }
  // The player record file, read the first time a request needs it.
  PlayerRecordFile& record();

  // What it was asked, in order.
  int signInRequests() const { return signInRequests_; }
  const std::vector<ScoreRequest>& scoreRequests() const { return scoreRequests_; }
  const std::vector<ProgressRequest>& progressRequests() const { return progressRequests_; }

 private:
  void Authenticate(Completion done) override;

  engine::Runtime& runtime_;
  PlayGamesClientConfiguration configuration_;
  std::unique_ptr<PlayerRecordFile> record_;
  bool signedIn_ = false;
  int popupGravity_ = kGravityTop;
  int signInRequests_ = 0;
  std::vector<ScoreRequest> scoreRequests_;
  std::vector<ProgressRequest> progressRequests_;
};

}  // namespace social
