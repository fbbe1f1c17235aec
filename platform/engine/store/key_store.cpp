#include "platform/engine/store/key_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/engine/base/regular_file.h"

namespace engine {

namespace {

// Marks a database as this game's key store (bytes 68..71 of the file header).
constexpr int32_t kApplicationId = 0x53464B53;
// Layout of the tables below; a file with any other number is not one we know how to read.
constexpr int32_t kLayoutVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE keys("
    " name TEXT NOT NULL PRIMARY KEY COLLATE BINARY,"
    " value INTEGER NOT NULL"
    "  CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID;";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO keys(name, value) VALUES(?1, ?2);";
constexpr const char* kSelectAll = "SELECT name, value FROM keys;";
constexpr const char* kSelectOne = "SELECT value FROM keys WHERE name = ?1;";

constexpr int kMaxDamagedCopies = 10000;

enum class Verdict { Ready, Damaged, Unusable };

struct Attempt {
  Verdict verdict = Verdict::Unusable;
  std::string reason;
};

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Statement handle closed on scope exit.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt** Out() { return &stmt_; }
  sqlite3_stmt* Get() const { return stmt_; }
  sqlite3_stmt* Release() { return std::exchange(stmt_, nullptr); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Not-a-database and corruption mean the file itself is bad; anything else (locks, permissions,
// I/O) may pass, so the file must be left where it is.
Verdict VerdictFor(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Verdict::Damaged
                                                                : Verdict::Unusable;
}

Attempt Failed(sqlite3* db, int code, std::string_view doing) {
  return Attempt{VerdictFor(code), std::string(doing) + ": " + sqlite3_errmsg(db)};
}

// Runs a statement that yields at most one integer (a pragma read, a count).
Attempt QueryInt(sqlite3* db, const char* sql, int64_t& out) {
  Statement stmt;
  int code = sqlite3_prepare_v2(db, sql, -1, stmt.Out(), nullptr);
  if (code != SQLITE_OK) {
    return Failed(db, code, "reading the file");
  }
  code = sqlite3_step(stmt.Get());
  if (code == SQLITE_ROW) {
    out = sqlite3_column_int64(stmt.Get(), 0);
    return Attempt{Verdict::Ready, {}};
  }
  if (code == SQLITE_DONE) {
    out = 0;
    return Attempt{Verdict::Ready, {}};
  }
  return Failed(db, code, "reading the file");
}

Attempt Execute(sqlite3* db, const char* sql, std::string_view doing) {
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    return Failed(db, code, doing);
  }
  return Attempt{Verdict::Ready, {}};
}

// Looks at the first bytes before SQLite touches the file, so that a file which is not ours is
// set aside byte for byte as it was (opening it with SQLite could roll back or merge journals).
Attempt CheckHeader(const std::filesystem::path& file) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) {
    return Attempt{Verdict::Ready, {}};
  }
  if (!std::filesystem::is_regular_file(status)) {
    return Attempt{Verdict::Unusable, "it is not a regular file"};
  }
  const auto size = std::filesystem::file_size(file, error);
  if (error) {
    return Attempt{Verdict::Unusable, "cannot read its size: " + error.message()};
  }
  if (size == 0) {
    return Attempt{Verdict::Ready, {}};  // SQLite starts an empty file as a new database
  }
  std::array<unsigned char, 100> header{};
  RegularFile in;
  std::string problem;
  if (RegularFile::OpenForReading(file, in, problem) != FileStatus::Ok) {
    return Attempt{Verdict::Unusable, problem};
  }
  size_t got = 0;
  if (!in.Read(reinterpret_cast<char*>(header.data()), header.size(), got, problem)) {
    return Attempt{Verdict::Unusable, problem};
  }
  if (got < header.size()) {
    return Attempt{Verdict::Damaged, "too short to be a database"};
  }
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
    return Attempt{Verdict::Damaged, "not a database"};
  }
  const uint32_t applicationId = (uint32_t{header[68]} << 24) | (uint32_t{header[69]} << 16) |
                                 (uint32_t{header[70]} << 8) | uint32_t{header[71]};
  // Zero is what a new file of ours shows until its first checkpoint, so only SQLite can tell.
  if (applicationId != 0 && applicationId != static_cast<uint32_t>(kApplicationId)) {
    return Attempt{Verdict::Damaged, "a database of another program"};
  }
  return Attempt{Verdict::Ready, {}};
}

// Creates the tables in a file that has none yet, in one transaction.
Attempt CreateSchema(sqlite3* db) {
  Attempt attempt = Execute(db, "BEGIN IMMEDIATE;", "starting the store");
  if (attempt.verdict != Verdict::Ready) {
    return attempt;
  }
  const std::string create = std::string(kCreateSchema) +
                             "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                             "PRAGMA user_version = " + std::to_string(kLayoutVersion) + ";" +
                             "COMMIT;";
  attempt = Execute(db, create.c_str(), "creating the store");
  if (attempt.verdict != Verdict::Ready && sqlite3_get_autocommit(db) == 0) {
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
  }
  return attempt;
}

// SQLite's own check of the file. Its statement is finished on return: the journal mode cannot
// change while any statement is still open.
Attempt CheckIntegrity(sqlite3* db) {
  Statement check;
  int code = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, check.Out(), nullptr);
  if (code != SQLITE_OK) {
    return Failed(db, code, "checking the file");
  }
  code = sqlite3_step(check.Get());
  if (code != SQLITE_ROW) {
    return Failed(db, code, "checking the file");
  }
  const auto* firstProblem = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
  if (firstProblem == nullptr || std::strcmp(firstProblem, "ok") != 0) {
    return Attempt{Verdict::Damaged,
                   std::string("integrity check failed: ") + (firstProblem ? firstProblem : "")};
  }
  return Attempt{Verdict::Ready, {}};
}

// Our marks are not enough: a file we read and write holds our key table exactly as we create it
// and nothing else, so a table or column added by another tool is never quietly dropped. Only the
// statistics tables SQLite itself makes (ANALYZE) are allowed beside it.
Attempt CheckTables(sqlite3* db) {
  const std::string_view create(kCreateSchema);
  const std::string_view expected = create.substr(0, create.size() - 1);  // stored without the ';'
  Statement objects;
  int code = sqlite3_prepare_v2(db,
                                "SELECT type, name, sql FROM sqlite_schema"
                                " WHERE name NOT GLOB 'sqlite_stat*';",
                                -1, objects.Out(), nullptr);
  if (code != SQLITE_OK) {
    return Failed(db, code, "reading the tables");
  }
  bool foundKeys = false;
  while ((code = sqlite3_step(objects.Get())) == SQLITE_ROW) {
    const auto text = [&](int column) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(objects.Get(), column));
      return std::string(value ? value : "");
    };
    const std::string type = text(0);
    const std::string name = text(1);
    if (type != "table" || name != "keys") {
      return Attempt{Verdict::Damaged, "holds a " + type + " \"" + name + "\" that is not ours"};
    }
    if (text(2) != expected) {
      return Attempt{Verdict::Damaged, "its key table has another layout"};
    }
    foundKeys = true;
  }
  if (code != SQLITE_DONE) {
    return Failed(db, code, "reading the tables");
  }
  if (!foundKeys) {
    return Attempt{Verdict::Damaged, "no key table"};
  }
  return Attempt{Verdict::Ready, {}};
}

// Another tool may have left the file in any journal mode; commits that return only once they are
// on disk need write-ahead logging. Must run with no other statement open on the connection.
Attempt SwitchToWriteAheadLog(sqlite3* db) {
  Statement pragma;
  int code = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL;", -1, pragma.Out(), nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(pragma.Get());
  }
  if (code != SQLITE_ROW) {
    return Failed(db, code, "switching to write-ahead logging");
  }
  const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(pragma.Get(), 0));
  // SQLite keeps the old mode without an error where shared memory is not available.
  if (mode == nullptr || std::strcmp(mode, "wal") != 0) {
    return Attempt{Verdict::Unusable, std::string("cannot switch to write-ahead logging (stays in ") +
                                          (mode ? mode : "an unknown") + " mode)"};
  }
  return Attempt{Verdict::Ready, {}};
}

// Decides whether the open file is an empty one to set up, one of ours, or not ours.
Attempt CheckOrCreateSchema(sqlite3* db) {
  int64_t applicationId = 0;
  int64_t layoutVersion = 0;
  int64_t objectCount = 0;
  for (const auto& [sql, out] : {std::pair{"PRAGMA application_id;", &applicationId},
                                 std::pair{"PRAGMA user_version;", &layoutVersion},
                                 std::pair{"SELECT count(*) FROM sqlite_schema;", &objectCount}}) {
    Attempt attempt = QueryInt(db, sql, *out);
    if (attempt.verdict != Verdict::Ready) {
      return attempt;
    }
  }
  if (applicationId == 0 && layoutVersion == 0 && objectCount == 0) {
    // An empty database is ours to fill, but only a sound one: writing into a damaged one loses
    // the write when the next run finds the damage.
    if (Attempt attempt = CheckIntegrity(db); attempt.verdict != Verdict::Ready) return attempt;
    Attempt attempt = SwitchToWriteAheadLog(db);
    if (attempt.verdict != Verdict::Ready) {
      return attempt;
    }
    return CreateSchema(db);
  }
  if (applicationId != kApplicationId) {
    return Attempt{Verdict::Damaged, "a database of another program"};
  }
  if (layoutVersion != kLayoutVersion) {
    return Attempt{Verdict::Damaged, "unknown layout version " + std::to_string(layoutVersion)};
  }
  if (Attempt attempt = CheckIntegrity(db); attempt.verdict != Verdict::Ready) {
    return attempt;
  }
  if (Attempt attempt = CheckTables(db); attempt.verdict != Verdict::Ready) {
    return attempt;
  }
  return SwitchToWriteAheadLog(db);
}

template <typename Map>
Attempt LoadValues(sqlite3* db, Map& values) {
  Statement select;
  int code = sqlite3_prepare_v2(db, kSelectAll, -1, select.Out(), nullptr);
  if ((code & 0xff) == SQLITE_ERROR) {
    // Our marks on the file but not our table: treat as not ours.
    return Attempt{Verdict::Damaged, std::string("no key table: ") + sqlite3_errmsg(db)};
  }
  if (code != SQLITE_OK) {
    return Failed(db, code, "loading the keys");
  }
  while ((code = sqlite3_step(select.Get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select.Get(), 0));
    const int nameBytes = sqlite3_column_bytes(select.Get(), 0);
    const int64_t value = sqlite3_column_int64(select.Get(), 1);
    if (sqlite3_column_type(select.Get(), 1) != SQLITE_INTEGER || value < INT32_MIN ||
        value > INT32_MAX) {
      return Attempt{Verdict::Damaged, "a value that is not a 32-bit integer"};
    }
    values.insert_or_assign(std::string(name ? name : "", static_cast<size_t>(nameBytes)),
                            static_cast<int32_t>(value));
  }
  if (code != SQLITE_DONE) {
    return Failed(db, code, "loading the keys");
  }
  return Attempt{Verdict::Ready, {}};
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path result = path;
  result += std::string(suffix);
  return result;
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
#endif
  // Filesystems without the no-replace flag: check first (one user, one game, so no race to lose).
  if (Exists(to)) {
    return EEXIST;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

struct SetAsideResult {
  std::optional<std::filesystem::path> aside;
  std::string problem;
};

// Moves the file and its journal companions to the first free "<file>.damaged-<n>". The
// companions keep their suffix after the new name, so the copy stays openable as it was.
SetAsideResult SetAside(const std::filesystem::path& file) {
  // A rollback journal left by another tool is a companion too: replayed into a fresh file, it
  // would damage it.
  static constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::filesystem::path aside = WithSuffix(file, ".damaged-" + std::to_string(n));
    if (Exists(aside) || std::any_of(kCompanions.begin(), kCompanions.end(), [&](auto companion) {
          return Exists(WithSuffix(aside, companion));
        })) {
      continue;
    }
    if (Exists(file)) {
      const int error = RenameNoReplace(file, aside);
      if (error == EEXIST) {
        continue;
      }
      if (error != 0) {
        return {std::nullopt, "cannot move it aside: " + std::string(std::strerror(error))};
      }
    }
    for (std::string_view companion : kCompanions) {
      const std::filesystem::path from = WithSuffix(file, companion);
      if (!Exists(from)) {
        continue;
      }
      // A journal left beside the fresh file would be replayed into it, so this must succeed too.
      const int error = RenameNoReplace(from, WithSuffix(aside, companion));
      if (error != 0) {
        return {std::nullopt, "cannot move " + Quoted(from) +
                                  " aside: " + std::string(std::strerror(error))};
      }
    }
    return {aside, {}};
  }
  return {std::nullopt, "too many damaged copies beside it already"};
}

// The connection while it is being checked; closed unless handed over to the store.
struct KeyStoreOpening {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* select = nullptr;
  Attempt attempt;

  KeyStoreOpening() = default;
  ~KeyStoreOpening() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
  }
  KeyStoreOpening(const KeyStoreOpening&) = delete;
  KeyStoreOpening& operator=(const KeyStoreOpening&) = delete;
};

// The file under its folder's real path: SQLite refuses a link anywhere in the path it opens, and
// a data folder that is itself a link (or under one) is the user's choice.
std::filesystem::path WithoutFolderLinks(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(
      file.has_parent_path() ? file.parent_path() : std::filesystem::path("."), error);
  return error ? file : folder / file.filename();
}

template <typename Map>
void Connect(const std::filesystem::path& file, KeyStoreOpening& opening, Map& values) {
  Attempt& attempt = opening.attempt;
  // Not through a link: one planted in the data folder would send the saves anywhere.
  const int code = sqlite3_open_v2(WithoutFolderLinks(file).c_str(), &opening.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
  if (code != SQLITE_OK) {
    attempt = Attempt{Verdict::Unusable, std::string("cannot open it: ") +
                                             (opening.db ? sqlite3_errmsg(opening.db)
                                                         : sqlite3_errstr(code))};
    return;
  }
  sqlite3* db = opening.db;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, KeyStore::kBusyTimeoutMs);
  // Until the file is known to be ours, closing must not merge its journal into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  attempt = CheckOrCreateSchema(db);
  if (attempt.verdict != Verdict::Ready) {
    return;
  }
  // FULL makes every commit in write-ahead mode wait for the disk: what returned is kept.
  attempt = Execute(db, "PRAGMA synchronous = FULL;", "asking for durable writes");
  if (attempt.verdict != Verdict::Ready) {
    return;
  }
  attempt = LoadValues(db, values);
  if (attempt.verdict != Verdict::Ready) {
    return;
  }
  int prepared = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &opening.upsert,
                                    nullptr);
  if (prepared == SQLITE_OK) {
    prepared = sqlite3_prepare_v3(db, kSelectOne, -1, SQLITE_PREPARE_PERSISTENT, &opening.select,
                                  nullptr);
  }
  if (prepared != SQLITE_OK) {
    attempt = Failed(db, prepared, "preparing writes");
    return;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

bool IsLink(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(file, error));
}

constexpr const char* kLinkRefused = "it is a symbolic link, and saved data is never followed through one";

}  // namespace

int32_t SaturatingAdd(int32_t value, int32_t amount) {
  const int64_t sum = int64_t{value} + amount;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

KeyBatch& KeyBatch::Set(std::string_view key, int32_t value) {
  changes_.push_back(Change{std::string(key), Kind::Set, value, 0});
  return *this;
}

KeyBatch& KeyBatch::Add(std::string_view key, int32_t amount) {
  changes_.push_back(Change{std::string(key), Kind::Add, amount, 0});
  return *this;
}

KeyBatch& KeyBatch::AddWhileBelow(std::string_view key, int32_t amount, int32_t ceiling) {
  changes_.push_back(Change{std::string(key), Kind::AddWhileBelow, amount, ceiling});
  return *this;
}

int32_t KeyBatch::Result(const Change& change, int32_t stored) {
  switch (change.kind) {
    case Kind::Set:
      return change.value;
    case Kind::Add:
      return SaturatingAdd(stored, change.value);
    case Kind::AddWhileBelow:
      return stored < change.ceiling ? SaturatingAdd(stored, change.value) : stored;
  }
  return stored;
}

std::unique_ptr<KeyStore> KeyStore::InMemory() { return std::unique_ptr<KeyStore>(new KeyStore()); }

std::unique_ptr<KeyStore> KeyStore::ReadOnly(const std::filesystem::path& file, Log& log) {
  std::unique_ptr<KeyStore> store(new KeyStore());
  store->log_ = &log;
  const auto startEmpty = [&](const std::string& reason) {
    log.Warning("Cannot read saved data " + Quoted(file) + " (" + reason + "); this run starts from nothing");
    store->values_.clear();
    return std::move(store);
  };
  if (IsLink(file)) return startEmpty(kLinkRefused);
  std::error_code error;
  if (!Exists(file) || std::filesystem::file_size(file, error) == 0) return store;  // nothing saved yet
  if (Attempt header = CheckHeader(file); header.verdict != Verdict::Ready) return startEmpty(header.reason);
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(WithoutFolderLinks(file).c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
  // The writer's journal is the writer's to merge.
  if (db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Attempt attempt{Verdict::Ready, {}};
  if (code != SQLITE_OK) {
    attempt = Attempt{Verdict::Unusable, std::string("cannot open it: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
  } else {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    int64_t applicationId = 0;
    attempt = QueryInt(db, "PRAGMA application_id;", applicationId);
    if (attempt.verdict == Verdict::Ready && applicationId != kApplicationId) {
      attempt = Attempt{Verdict::Damaged, "a database of another program"};
    }
    if (attempt.verdict == Verdict::Ready) attempt = LoadValues(db, store->values_);
  }
  sqlite3_close_v2(db);
  if (attempt.verdict != Verdict::Ready) return startEmpty(attempt.reason);
  return store;
}

std::unique_ptr<KeyStore> KeyStore::Open(const std::filesystem::path& file, Log& log) {
  std::unique_ptr<KeyStore> store(new KeyStore());
  store->log_ = &log;
  const auto keepInMemory = [&](const std::string& reason) {
    log.Error("Cannot use saved data " + Quoted(file) + " (" + reason +
              "); this run keeps its values in memory only");
    store->values_.clear();
    return std::move(store);
  };

  std::error_code error;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
      return keepInMemory("cannot create its folder: " + error.message());
    }
  }
  // A dangling link too: following it would create the store wherever it points.
  if (IsLink(file)) return keepInMemory(kLinkRefused);

  auto opening = std::make_unique<KeyStoreOpening>();
  opening->attempt = CheckHeader(file);
  if (opening->attempt.verdict == Verdict::Ready) {
    Connect(file, *opening, store->values_);
  }
  if (opening->attempt.verdict == Verdict::Damaged) {
    const std::string reason = opening->attempt.reason;
    opening.reset();  // closes the file before it moves
    store->values_.clear();
    SetAsideResult moved = SetAside(file);
    if (!moved.aside) {
      return keepInMemory("it is damaged (" + reason + ") and " + moved.problem);
    }
    log.Warning("Saved data " + Quoted(file) + " is damaged (" + reason + "); kept it as " +
                Quoted(*moved.aside) + " and started a fresh store");
    opening = std::make_unique<KeyStoreOpening>();
    Connect(file, *opening, store->values_);
  }
  if (opening->attempt.verdict != Verdict::Ready) {
    return keepInMemory(opening->attempt.reason);
  }

  struct stat opened {};
  if (stat(file.c_str(), &opened) != 0) {
    return keepInMemory(std::string("it vanished while opening: ") + std::strerror(errno));
  }
  store->file_ = file;
  store->identity_ = FileIdentity{opened.st_dev, opened.st_ino};
  store->db_ = std::exchange(opening->db, nullptr);
  store->upsert_ = std::exchange(opening->upsert, nullptr);
  store->select_ = std::exchange(opening->select, nullptr);
  return store;
}

KeyStore::~KeyStore() {
  std::vector<int32_t> results;
  if (db_ != nullptr && !unsaved_.empty() && StillOurFile() && !SaveWith(KeyBatch(), results) &&
      log_ != nullptr) {
    log_->Error("Closing saved data " + Quoted(file_) + " with " + std::to_string(unsaved_.size()) +
                " values that could not be saved");
  }
  if (db_ != nullptr) StillOurFile();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(select_);
  sqlite3_close_v2(db_);
}

int32_t KeyStore::GetInt(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? 0 : found->second;
}

bool KeyStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyStore::AddInt(std::string_view key, int32_t amount) { Apply(KeyBatch().Add(key, amount)); }

void KeyStore::SetInt(std::string_view key, int32_t value) { Apply(KeyBatch().Set(key, value)); }

void KeyStore::SetInMemory(std::string_view key, int32_t value) {
  // Look up first so that overwriting an existing key does not build a string.
  if (auto found = values_.find(key); found != values_.end()) {
    found->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
}

void KeyStore::Apply(const KeyBatch& batch) {
  if (batch.empty()) return;
  std::vector<int32_t> results;
  if (db_ != nullptr && StillOurFile()) {
    if (SaveWith(batch, results)) {
      for (size_t i = 0; i < results.size(); ++i) SetInMemory(batch.changes()[i].key, results[i]);
      return;
    }
    ReportWriteFailure(batch.changes().front().key);
  }
  // Not saved: memory holds the latest values, and what a file of ours did not take stays unsaved
  // for the next write to bring along.
  for (const KeyBatch::Change& change : batch.changes()) {
    SetInMemory(change.key, KeyBatch::Result(change, GetInt(change.key)));
    if (db_ != nullptr && unsaved_.find(change.key) == unsaved_.end()) unsaved_.emplace(change.key);
  }
}

bool KeyStore::ReadOne(std::string_view key, int32_t& value) {
  const char* text = key.empty() ? "" : key.data();
  sqlite3_bind_text64(select_, 1, text, key.size(), SQLITE_STATIC, SQLITE_UTF8);
  const int code = sqlite3_step(select_);
  value = code == SQLITE_ROW ? sqlite3_column_int(select_, 0) : 0;
  if (code != SQLITE_ROW && code != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  return code == SQLITE_ROW || code == SQLITE_DONE;
}

bool KeyStore::WriteOne(std::string_view key, int32_t value) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
  const char* text = key.empty() ? "" : key.data();
  // Bound without copying: the view outlives the step, and the bindings are cleared right after.
  sqlite3_bind_text64(upsert_, 1, text, key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(upsert_, 2, value);
  const int code = sqlite3_step(upsert_);
  if (code != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
  }
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  return code == SQLITE_DONE;
}

bool KeyStore::SaveWith(const KeyBatch& batch, std::vector<int32_t>& results) {
  const auto execute = [this](const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
      return true;
    }
    lastError_ = sqlite3_errmsg(db_);
    return false;
  };
  results.clear();
  // IMMEDIATE takes the write lock first, so each value read below is the one stored.
  bool saved = execute("BEGIN IMMEDIATE;");
  for (auto key = unsaved_.begin(); saved && key != unsaved_.end(); ++key) {
    saved = WriteOne(*key, values_.find(*key)->second);
  }
  for (size_t i = 0; saved && i < batch.changes().size(); ++i) {
    const KeyBatch::Change& change = batch.changes()[i];
    int32_t stored = 0;
    saved = change.kind == KeyBatch::Kind::Set || ReadOne(change.key, stored);
    if (saved) {
      results.push_back(KeyBatch::Result(change, stored));
      saved = WriteOne(change.key, results.back());
    }
  }
  saved = saved && execute("COMMIT;");
  if (!saved) {
    if (sqlite3_get_autocommit(db_) == 0) {
      sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    results.clear();
    return false;
  }
  unsaved_.clear();
  if (failureReported_ && log_ != nullptr) {
    log_->Info("Saving to " + Quoted(file_) + " works again; all values are saved");
  }
  failureReported_ = false;
  return true;
}

bool KeyStore::StillOurFile() {
  struct stat now {};
  const bool found = lstat(file_.c_str(), &now) == 0;
  if (found && now.st_dev == identity_.device && now.st_ino == identity_.inode) return true;
  if (log_ != nullptr) {
    log_->Warning("Saved data " + Quoted(file_) + " was " + (found ? "replaced" : "removed") +
                  " while the game ran; this run's changes from now on are kept in memory only" +
                  (unsaved_.empty() ? std::string() : " (with " + std::to_string(unsaved_.size()) + " values not yet saved)"));
  }
  StopSaving();
  return false;
}

void KeyStore::StopSaving() {
  // Our journal goes into our own file, wherever it is now, and is emptied, so the next run does
  // not merge it into whatever file took the name. It stays in place on close: the journal under
  // the name may be a replacement's own.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(select_);
  sqlite3_close_v2(db_);
  upsert_ = nullptr;
  select_ = nullptr;
  db_ = nullptr;
  unsaved_.clear();
}

void KeyStore::ReportWriteFailure(std::string_view key) {
  if (failureReported_ || log_ == nullptr) {
    return;
  }
  failureReported_ = true;
  log_->Error("Could not save \"" + std::string(key) + "\" to " + Quoted(file_) + " (" + lastError_ +
              "); keeping it in memory and trying again on the next save");
}

}  // namespace engine
