#pragma once
// The saved key store: 32-bit integers under case-sensitive text keys, kept in an SQLite file in
// the per-user data folder. Reads come from memory; every write reaches the disk before SetInt
// returns, so a crash or a kill loses nothing that was saved. Changes that belong together go in
// one KeyBatch and reach the disk together or not at all. Used from one thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/base/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// `value + amount`, held at the int32 limits instead of wrapping round: a balance near the top
// stays at the top rather than turning negative. Every addition to a saved value goes through it.
int32_t SaturatingAdd(int32_t value, int32_t amount);

// Changes that belong together (a win's pay and progress, a purchase): the store applies them in
// order, in one transaction, each to the value stored at that moment.
class KeyBatch {
 public:
  enum class Kind { Set, Add, AddWhileBelow };
  struct Change {
    std::string key;
    Kind kind = Kind::Set;
    int32_t value = 0;    // what Set writes; what Add and AddWhileBelow add
    int32_t ceiling = 0;  // AddWhileBelow adds only when the stored value is below this
  };

  KeyBatch& Set(std::string_view key, int32_t value);
  KeyBatch& Add(std::string_view key, int32_t amount);
  // Adds only while the stored value is below `ceiling` (a counter that moves one step at most).
  KeyBatch& AddWhileBelow(std::string_view key, int32_t amount, int32_t ceiling);

  const std::vector<Change>& changes() const { return changes_; }
  bool empty() const { return changes_.empty(); }

  // The value `change` leaves when the key held `stored`.
  static int32_t Result(const Change& change, int32_t stored);

 private:
  std::vector<Change> changes_;
};

class KeyStore {
 public:
  // Opens or creates the database file, creating its folder. Never throws and never returns null.
  // A store of ours that another tool left in another journal mode is used, and switched back to
  // write-ahead logging. A file with our marks but a table, index or column we did not make counts
  // as foreign. A damaged or foreign file (and its -wal/-shm/-journal companions) is moved aside,
  // never deleted, to the first free "<file>.damaged-<n>" (n from 1); the log gets one warning
  // naming both paths and a fresh store starts. If the file cannot be used at all (folder not
  // creatable, file locked or unreadable, nowhere to move a damaged file, a path that is a symbolic
  // link, dangling or not: it is never followed), the log gets one error
  // and the store lives in memory only, with File() empty. `log` must outlive the store: failed
  // writes are reported there.
  static std::unique_ptr<KeyStore> Open(const std::filesystem::path& file, Log& log);
  // A store that never touches the disk, for tests that do not care about saving.
  static std::unique_ptr<KeyStore> InMemory();
  // The saved values of `file` to play with, changed in memory only: for a second copy of the game
  // while another one writes the folder. Reads without creating, checking or moving anything; a
  // file that cannot be read gives an empty store and one warning.
  static std::unique_ptr<KeyStore> ReadOnly(const std::filesystem::path& file, Log& log);

  ~KeyStore();
  KeyStore(const KeyStore&) = delete;
  KeyStore& operator=(const KeyStore&) = delete;

  // The value under `key`, 0 when it was never written. From memory only.
  int32_t GetInt(std::string_view key) const;
  // Stores at once and durably. If the disk refuses (full, read-only, locked by another process),
  // the value stays in memory, the log gets one error for the whole run of failures, and every
  // later SetInt (and closing the store) tries again to save all values that are still unsaved.
  void SetInt(std::string_view key, int32_t value);
  // Adds `amount` (SaturatingAdd) to the value on disk, read in the same transaction as the write,
  // so a value changed since the store was opened is not overwritten with a stale copy.
  void AddInt(std::string_view key, int32_t amount);
  // Every change of `batch` in one transaction: a kill leaves all of them saved or none. A failed
  // write keeps all of them in memory and unsaved, as SetInt does.
  void Apply(const KeyBatch& batch);
  bool HasKey(std::string_view key) const;
  // The database file behind the store; empty when it lives in memory only.
  const std::filesystem::path& File() const { return file_; }
  // Keys whose latest value has not reached the disk yet (0 unless writes are failing).
  size_t UnsavedCount() const { return unsaved_.size(); }
  // False once the file was found replaced or removed under the store (said once in the log): the
  // rest of the run keeps its values in memory, so nothing is written into a file that is not ours
  // any more, and the old session's journal is never merged into its replacement.
  bool SavesToFile() const { return db_ != nullptr; }

  // How long a write waits for another process holding the file's write lock, in milliseconds.
  static constexpr int kBusyTimeoutMs = 200;

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using KeyMap = std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  // Device and inode of the file the connection has open, to tell whether the path still names it.
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
  };

  KeyStore() = default;
  // Writes the unsaved keys and then `batch`, in one transaction; false (nothing of either
  // saved) on failure. `results` gets the value each change of the batch left.
  bool SaveWith(const KeyBatch& batch, std::vector<int32_t>& results);
  bool WriteOne(std::string_view key, int32_t value);
  bool ReadOne(std::string_view key, int32_t& value);
  void SetInMemory(std::string_view key, int32_t value);
  void ReportWriteFailure(std::string_view key);
  // False (and the store stops saving, with one warning) when the path no longer names our file.
  bool StillOurFile();
  void StopSaving();

  std::filesystem::path file_;
  Log* log_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  FileIdentity identity_;
  KeyMap values_;
  KeySet unsaved_;
  std::string lastError_;  // SQLite's message for the latest failed write
  bool failureReported_ = false;
};

}  // namespace engine
