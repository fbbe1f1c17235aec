#pragma once
// The online games connection: a persistent singleton that signs the player in when its scene
// starts and reports scores and achievement progress. The first manager keeps its object across
// scene loads; a copy in a later scene destroys itself as it is created and never signs in.
// Every outcome goes to the debug log only; the ids and credentials never do.

#include <string>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/social/play_games_platform.h"

namespace services {

class GPGManager : public engine::Component {
 public:
  // Scene setting: the configuration file, relative to the content folder. The registered
  // manager reads it when it is created; a missing or damaged file leaves the game without
  // sign-in (one log line naming the file and the field).
  std::string ConfigFile = "config/play_games.json";

  // Filled from the configuration file.
  std::string LeaderboardID;                // where scores go, and the leaderboard screen shown
  std::vector<std::string> AchievementIDs;  // entry n - 1 belongs to achievement n (1 to 10)

  // The registered manager; none until the first one is created.
  static GPGManager* _instance;
  // The registered manager, or the first one in the loaded scenes when none is registered yet
  // (its object is then kept across loads too); none when there is none.
  static GPGManager* Instance(engine::Runtime& runtime);

  // Reports `score`, widened to 64 bits, to LeaderboardID.
  void postScore(int score);
  void ShowLeaderboard();
  void ShowAchievement();
  // Report `progress` (percent) for achievements 1 to 8.
  void UnlockAchievment01(float progress);
  void UnlockAchievment02(float progress);
  void UnlockAchievment03(float progress);
  void UnlockAchievment04(float progress);
  void UnlockAchievment05(float progress);
  void UnlockAchievment06(float progress);
  void UnlockAchievment07(float progress);
  void UnlockAchievment08(float progress);
  // Report 100 percent for achievements 9 and 10.
  void UnlockAchievment09();
  void UnlockAchievment10();

  // False when the configuration file could not be used: the manager then never signs in.
  bool configured() const { return configured_; }

  static void Describe(engine::Describer<GPGManager>& d);
  static void ResetForNewRuntime() { _instance = nullptr; }

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  void LoadConfiguration();
  void SignIn();
  // Achievement `number` (1 to 10): reports `progress` for its id and logs the ordinal line.
  void ReportAchievement(int number, double progress);

  social::PlayGamesClientConfiguration client_;
  bool configured_ = false;
};

}  // namespace services
