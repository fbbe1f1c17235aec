#pragma once
// What the local online-games stand-in remembers for the player: the best score on each
// leaderboard and the progress on each achievement, in a JSON file of its own in the saved-data
// folder (not the key store). A damaged file is set aside as "<file>.damaged-<n>" (the first free
// n), reported in one log line naming both paths, and the record starts empty.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/engine/base/log.h"

namespace social {

struct PlayerRecord {
  std::map<std::string, int64_t> bestScores;          // leaderboard id -> best score reported
  std::map<std::string, double> achievementProgress;  // achievement id -> percent, 0 to 100
};

class PlayerRecordFile {
 public:
  static constexpr const char* kFileName = "online_games.json";

  // Reads `file` now; a missing file is a fresh record.
  PlayerRecordFile(std::filesystem::path file, engine::Log& log);

  const PlayerRecord& record() const { return record_; }
  const std::filesystem::path& file() const { return file_; }
  // False after a damaged file could not be moved aside: the record then lives in memory only,
  // so the damaged file stays as it was for whoever looks at it.
  bool writable() const { return writable_; }

  // Keeps the higher of the stored and the reported score, then writes the file. False (one log
  // line) when it cannot be written.
  bool RecordScore(const std::string& leaderboardId, int64_t score);
  // Keeps the higher progress, clamped to [0, 100], then writes the file. `newlyUnlocked` is set
  // when this report took the achievement to 100.
  bool RecordProgress(const std::string& achievementId, double progress, bool& newlyUnlocked);

 private:
  void Load();
  bool Save();

  std::filesystem::path file_;
  engine::Log& log_;
  PlayerRecord record_;
  bool writable_ = true;
};

}  // namespace social
