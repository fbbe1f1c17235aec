#pragma once
// The saved key store: 32-bit integers under case-sensitive text keys, kept in an SQLite file in
// the per-user data folder. Reads come from memory; every write reaches the disk before SetInt
// returns, so a crash or a kill loses nothing that was saved. Used from one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/base/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyStore {
 public:
  // Opens or creates the database file, creating its folder. Never throws and never returns null.
  // A store of ours that another tool left in another journal mode is used, and switched back to
  // write-ahead logging. A file with our marks but a table, index or column we did not make counts
  // as foreign. A damaged or foreign file (and its -wal/-shm/-journal companions) is moved aside,
  // never deleted, to the first free "<file>.damaged-<n>" (n from 1); the log gets one warning
  // naming both paths and a fresh store starts. If the file cannot be used at all (folder not
  // creatable, file locked or unreadable, nowhere to move a damaged file), the log gets one error
  // and the store lives in memory only, with File() empty. `log` must outlive the store: failed
  // writes are reported there.
  static std::unique_ptr<KeyStore> Open(const std::filesystem::path& file, Log& log);
  // A store that never touches the disk, for tests that do not care about saving.
  static std::unique_ptr<KeyStore> InMemory();

  ~KeyStore();
  KeyStore(const KeyStore&) = delete;
  KeyStore& operator=(const KeyStore&) = delete;

  // The value under `key`, 0 when it was never written. From memory only.
  int32_t GetInt(std::string_view key) const;
  // Stores at once and durably. If the disk refuses (full, read-only, locked by another process),
  // the value stays in memory, the log gets one error for the whole run of failures, and every
  // later SetInt (and closing the store) tries again to save all values that are still unsaved.
  void SetInt(std::string_view key, int32_t value);
  // SetInt of the value plus `amount`, held at the int32 limits instead of wrapping round: a
  // balance near the top stays at the top rather than turning negative.
  void AddInt(std::string_view key, int32_t amount);
  bool HasKey(std::string_view key) const;
  // The database file behind the store; empty when it lives in memory only.
  const std::filesystem::path& File() const { return file_; }
  // Keys whose latest value has not reached the disk yet (0 unless writes are failing).
  size_t UnsavedCount() const { return unsaved_.size(); }

  // How long a write waits for another process holding the file's write lock, in milliseconds.
  static constexpr int kBusyTimeoutMs = 200;

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using KeyMap = std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  KeyStore() = default;
  // Writes the unsaved keys in one transaction; false (and the keys stay unsaved) on failure.
  bool SaveUnsaved();
  bool WriteOne(std::string_view key, int32_t value);
  void ReportWriteFailure(std::string_view key);

  std::filesystem::path file_;
  Log* log_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  KeyMap values_;
  KeySet unsaved_;
  std::string lastError_;  // SQLite's message for the latest failed write
  bool failureReported_ = false;
};

}  // namespace engine
