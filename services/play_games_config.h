#pragma once
// The per-build configuration of the online games connection: a JSON file in content/ that the
// manager's scene names. It holds the client's credentials and the leaderboard and achievement
// ids, test values in this repository:
//
//   {"applicationId": "...", "webClientId": "...", "signInSucceeds": true,
//    "LeaderboardID": "...", "AchievementIDs": ["...", ...]}
//
// "webClientId" and "signInSucceeds" (the local client's control, default true) may be left out.
// A problem is described by file and field, never by the values, which are credentials.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/play_games_platform.h"

namespace services {

struct PlayGamesConfig {
  social::PlayGamesClientConfiguration client;
  std::string LeaderboardID;
  std::vector<std::string> AchievementIDs;
};

struct PlayGamesConfigResult {
  std::optional<PlayGamesConfig> config;
  std::string problem;  // set when there is no config: names the file and the field
};

PlayGamesConfigResult ReadPlayGamesConfig(const std::filesystem::path& file);

}  // namespace services
