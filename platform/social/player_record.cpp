#include "platform/social/player_record.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/base/regular_file.h"
#include "platform/engine/base/text_position.h"

namespace social {
namespace {

// Bounds the search in SetAside, so a folder full of damaged copies ends in a reported problem and
// not an endless loop.
constexpr int kMaxDamagedCopies = 10000;

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Empty when `text` is a record, otherwise what is wrong with it.
std::string Parse(const std::string& text, PlayerRecord& out) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return "not JSON at " + engine::TextPosition(text, error.byte);
  } catch (const nlohmann::json::exception&) {
    return "a number beyond the range of a number";
  }
  if (!root.is_object()) return "not a JSON object";
  if (auto scores = root.find("bestScores"); scores != root.end()) {
    if (!scores->is_object()) return "\"bestScores\" is not an object";
    for (const auto& [id, value] : scores->items()) {
      if (!value.is_number_integer()) return "a best score is not a whole number";
      // A whole number above the signed range (JSON allows up to 2^64-1) holds at the top; read
      // as signed it would wrap round to a negative score.
      const bool aboveRange = value.is_number_unsigned() &&
                              value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
      out.bestScores[id] = aboveRange ? std::numeric_limits<int64_t>::max() : value.get<int64_t>();
    }
  }
  if (auto progress = root.find("achievementProgress"); progress != root.end()) {
    if (!progress->is_object()) return "\"achievementProgress\" is not an object";
    for (const auto& [id, value] : progress->items()) {
      if (!value.is_number()) return "an achievement's progress is not a number";
      // Progress is a percentage wherever it came from: one past 100 would beat every later
      // report, and the panel would show it.
      out.achievementProgress[id] = std::clamp(value.get<double>(), 0.0, 100.0);
    }
  }
  return {};
}

// Uses += because the path's / operator would add a separator and name a child:
// "online_games.json" with ".partial" becomes "online_games.json.partial" in the same folder.
std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

// Moves the file to the first free "<file>.damaged-<n>"; the new path, or none with `problem` set.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string& problem) {
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::filesystem::path aside = WithSuffix(file, ".damaged-" + std::to_string(n));
    std::error_code error;
    // Taken names are skipped because a rename can silently replace an existing file, which would
    // lose an earlier damaged copy.
    if (std::filesystem::exists(aside, error)) continue;
    std::filesystem::rename(file, aside, error);
    if (error) {
      problem = error.message();
      return std::nullopt;
    }
    return aside;
  }
  problem = "every name up to .damaged-" + std::to_string(kMaxDamagedCopies) + " is taken";
  return std::nullopt;
}

}  // namespace

PlayerRecordFile::PlayerRecordFile(std::filesystem::path file, engine::Log& log)
    : file_(std::move(file)), log_(log) {
  Load();
}

void PlayerRecordFile::Load() {
  // Scores and progress of a handful of boards: anything far bigger is not a record of ours.
  constexpr size_t kMaxRecordBytes = 4 << 20;
  std::string text;
  std::string unreadable;
  // The limit of 4 << 20 is 4,194,304 bytes. A missing file returns with writable_ still true, so
  // the first report creates it.
  const engine::FileStatus status = engine::ReadRegularFile(file_, kMaxRecordBytes, text, unreadable);
  if (status == engine::FileStatus::Missing) return;
  if (status != engine::FileStatus::Ok) {
    log_.Warning("Online games record " + Quoted(file_) + " cannot be read (" + unreadable +
                 "); starting a fresh one in memory");
    // Blocks later saves, so a file that exists but could not be read is not overwritten with a
    // nearly empty record.
    writable_ = false;
    return;
  }
  PlayerRecord parsed;
  const std::string reason = Parse(text, parsed);
  if (reason.empty()) {
    record_ = std::move(parsed);
    return;
  }
  std::string problem;
  const std::optional<std::filesystem::path> aside = SetAside(file_, problem);
  if (!aside) {
    log_.Warning("Online games record " + Quoted(file_) + " is damaged (" + reason +
                 ") and cannot be moved aside (" + problem + "); starting a fresh one in memory");
    writable_ = false;
    return;
  }
  // The original name is free now and writable_ stays true, so the next report writes a new file
  // there.
  log_.Warning("Online games record " + Quoted(file_) + " is damaged (" + reason + "); kept it as " +
               Quoted(*aside) + " and started a fresh record");
}

bool PlayerRecordFile::RecordScore(const std::string& leaderboardId, int64_t score) {
  // Inserts only when the board is new, so a first score of -5 is stored as -5 and not compared
  // with zero. With 120 stored, a report of 90 leaves 120, and the file is written all the same.
  auto [entry, added] = record_.bestScores.try_emplace(leaderboardId, score);
  if (!added) entry->second = std::max(entry->second, score);
  return Save();
}

bool PlayerRecordFile::RecordProgress(const std::string& achievementId, double progress, bool& newlyUnlocked) {
  const double clamped = std::clamp(progress, 0.0, 100.0);
  auto [entry, added] = record_.achievementProgress.try_emplace(achievementId, clamped);
  // For a new achievement the entry already holds the clamped value, so the earlier progress must
  // be taken as 0. Otherwise a first report of 100 would find 100 before it and never count as an
  // unlock. A report of 130 is clamped to 100 and unlocks in the same way.
  const double before = added ? 0.0 : entry->second;
  entry->second = std::max(before, clamped);
  newlyUnlocked = before < 100.0 && entry->second >= 100.0;
  return Save();
}

bool PlayerRecordFile::Save() {
  if (!writable_) return true;  // kept in memory, as the line at start said
  nlohmann::json root = {{"bestScores", record_.bestScores}, {"achievementProgress", record_.achievementProgress}};
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  // Written beside and renamed over, so a crash mid-write never leaves half a file; the file
  // beside is created afresh, so a link or a pipe planted under its name is not written through.
  std::string problem;
  if (!engine::ReplaceRegularFile(file_, root.dump(1) + "\n", ".partial", problem)) {
    log_.Error("Online games record " + Quoted(file_) + " cannot be written: " + problem);
    return false;
  }
  return true;
}

}  // namespace social
