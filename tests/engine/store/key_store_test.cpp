#include "platform/engine/store/key_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// A file that can't be opened reads as an empty string, the same as an empty file, so callers that
// care about the difference check for existence separately.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The folder must already exist, because an output stream creates the
// file but not its parents, and a failed write is not reported here.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares file contents without printing them: damaged files are binary and large.
::testing::AssertionResult HoldsBytes(const std::filesystem::path& file, const std::string& bytes) {
  const std::string actual = ReadBytes(file);
  if (actual == bytes) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << file << " holds " << actual.size()
                                       << " bytes that differ from the expected " << bytes.size();
}

// Appends to the file name itself, so keys.db becomes keys.db-wal. Joining with a slash would
// instead name an entry inside keys.db.
std::filesystem::path WithSuffix(std::filesystem::path path, std::string_view suffix) {
  path += std::string(suffix);
  return path;
}

// Runs SQL on a file through a connection of its own, as another program would.
void RunSql(const std::filesystem::path& file, const std::string& sql,
            bool leaveJournalUnmerged = false) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only. The test that called it runs on, with the
  // failure recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  if (leaveJournalUnmerged) {
    // The last connection to close normally merges the -wal file into the database and deletes it.
    // This setting turns that off, so the rows stay in the -wal file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Returns -1 when the file can't be opened or the query fails, so a failure can't pass for an
// empty table. Opening read-only also keeps a missing file from being created. The table name is
// joined into the SQL because SQLite can't bind identifiers as parameters.
int64_t CountRows(const std::filesystem::path& file, const char* table) {
  sqlite3* db = nullptr;
  int64_t count = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table + ";";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      count = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  // Runs after a failed open too, since SQLite usually hands out a handle that must be released
  // even then.
  sqlite3_close(db);
  return count;
}

// Gives each test its own temporary folder and a log whose lines are captured, so a test can
// require silence or an exact number of reports. The database file is only named here, not
// created. Tests that loop over cases empty the folder and clear the capture themselves.
class KeyStoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = folder_ / "keys.db";
    log_.AddSink(capture_);
  }

  std::unique_ptr<KeyStore> Open() { return KeyStore::Open(file_, log_); }

  testsupport::TempFolder temp_{"sf-store"};
  // Initialized from temp_, so it has to stay declared after it.
  std::filesystem::path folder_ = temp_.path();
  std::filesystem::path file_;
  Log log_;
  std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
};

TEST_F(KeyStoreFileTest, FreshStoreReadsZeroForEveryKey) {
  const std::vector<std::pair<const char*, std::filesystem::path>> cases = {
      {"missing file in missing folders", folder_ / "user" / "data" / "keys.db"},
      {"empty file", folder_ / "empty.db"},
  };
  // A zero-length file is a valid empty database to SQLite, so it must open like a missing one and
  // not be treated as damage.
  WriteBytes(folder_ / "empty.db", "");
  for (const auto& [what, file] : cases) {
    std::unique_ptr<KeyStore> store = KeyStore::Open(file, log_);
    ASSERT_NE(store, nullptr) << what;
    EXPECT_EQ(store->File(), file) << what;
    EXPECT_TRUE(std::filesystem::exists(file)) << what;
    for (const char* key : {"highScore", "", "level.3.stars", "volume"}) {
      EXPECT_EQ(store->GetInt(key), 0) << what << ": " << key;
      EXPECT_FALSE(store->HasKey(key)) << what << ": " << key;
    }
  }
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(capture_->Lines().empty()) << capture_->Lines().front();
}

TEST_F(KeyStoreFileTest, ValuesSurviveReopenUnderExactKeys) {
  // Each key is here for a way it could be mangled: case folding, an empty name, SQL quoting,
  // non-ASCII UTF-8, great length. The key with a zero byte is built with its full length of 10
  // and sits beside plain "nul", so cutting it at the zero would make 7 and 8 collide. Some
  // literals are split so that a hex escape doesn't swallow the letter after it.
  const std::vector<std::pair<std::string, int32_t>> values = {
      {"Score", 1},
      {"score", 2},
      {"SCORE", 3},
      {"", 4},
      {"max", INT32_MAX},
      {"min", INT32_MIN},
      {"minus one", -1},
      {"zero", 0},
      {"'; DROP TABLE keys; --", 5},
      {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", 6},
      {std::string("nul\0inside", 10), 7},
      {"nul", 8},
      {std::string(1000, 'k'), 9},
  };
  {
    std::unique_ptr<KeyStore> store = Open();
    store->SetInt("Score", 100);  // overwritten below: the last write wins
    for (const auto& [key, value] : values) {
      store->SetInt(key, value);
    }
    // Reads back only after all the writes, so two keys that share one slot show up as a wrong
    // value for the earlier one.
    for (const auto& [key, value] : values) {
      EXPECT_EQ(store->GetInt(key), value) << key;
    }
  }
  std::unique_ptr<KeyStore> reopened = Open();
  for (const auto& [key, value] : values) {
    EXPECT_EQ(reopened->GetInt(key), value) << key;
    EXPECT_TRUE(reopened->HasKey(key)) << key;
  }
  // Near misses of stored keys: other case, a shorter prefix and a trailing space. A looser
  // comparison than byte for byte would find one of them.
  for (const char* absent : {"Zero", "sCORE", "nu", "max "}) {
    EXPECT_EQ(reopened->GetInt(absent), 0) << absent;
    EXPECT_FALSE(reopened->HasKey(absent)) << absent;
  }
  EXPECT_TRUE(capture_->Lines().empty());
}

struct AddCase {
  int32_t before;
  int32_t amount;
  int32_t after;
};

class KeyStoreAddTest : public testing::TestWithParam<AddCase> {};

// Uses a memory store, since only the arithmetic is under test. The sum has to be formed without
// wrapping and then held within the int32 range.
TEST_P(KeyStoreAddTest, AddsAndHoldsAtTheLimitsInsteadOfWrapping) {
  std::unique_ptr<KeyStore> store = KeyStore::InMemory();
  store->SetInt("Coins", GetParam().before);
  store->AddInt("Coins", GetParam().amount);
  EXPECT_EQ(store->GetInt("Coins"), GetParam().after);
}

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
// 2147483600 + 300 is 2147483900, which is 253 past the maximum, so the result stays at
// 2147483647. At the other end, -2147483646 - 5 stays at -2147483648. The last pair adds both
// extremes to get -1, which fits and must not be clamped.
INSTANTIATE_TEST_SUITE_P(Sums, KeyStoreAddTest,
                         testing::Values(AddCase{120, 300, 420}, AddCase{5, -8, -3},
                                         AddCase{2147483600, 300, kMaxInt}, AddCase{kMaxInt, 1, kMaxInt},
                                         AddCase{kMinInt + 2, -5, kMinInt}, AddCase{kMaxInt, kMinInt, -1}));

// Two memory stores share nothing, and an empty File() is how a caller recognizes one. Its values
// don't count as unsaved, although they never reach a disk.
TEST(KeyStoreTest, InMemoryStoreKeepsValuesWithoutAFile) {
  std::unique_ptr<KeyStore> first = KeyStore::InMemory();
  std::unique_ptr<KeyStore> second = KeyStore::InMemory();
  EXPECT_TRUE(first->File().empty());
  first->SetInt("coins", -12);
  first->SetInt("Coins", 12);
  EXPECT_EQ(first->GetInt("coins"), -12);
  EXPECT_EQ(first->GetInt("Coins"), 12);
  EXPECT_FALSE(second->HasKey("coins"));
  EXPECT_EQ(first->UnsavedCount(), 0u);
}

// A child writes without end and reports each number through a pipe only after both SetInt calls
// for it have returned. SIGKILL gives it no chance to run destructors, so whatever the parent then
// finds was saved by the calls themselves.
TEST_F(KeyStoreFileTest, KilledWriterLosesNoReturnedWrite) {
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  // The fork comes before the parent opens its store, because a SQLite connection must not be
  // carried across a fork.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(reports[0]);
    Log quiet;
    std::unique_ptr<KeyStore> store = KeyStore::Open(file_, quiet);
    for (int32_t i = 0;; ++i) {
      store->SetInt("key-" + std::to_string(i), i * 3 - 1000);
      store->SetInt("latest", i);
      // Four bytes are below the size that pipes write atomically, so the parent never reads half
      // a number.
      if (write(reports[1], &i, sizeof i) != sizeof i) {
        _exit(1);
      }
    }
  }
  // The parent must drop its copy of the write end. Otherwise the draining loop below would never
  // see end of file after the child dies, and would block.
  close(reports[1]);

  std::vector<int32_t> reported;
  int32_t next = 0;
  while (reported.size() < 150 && read(reports[0], &next, sizeof next) == sizeof next) {
    reported.push_back(next);
  }
  kill(writer, SIGKILL);
  // Writes reported between the kill decision and the kill landing count too.
  while (read(reports[0], &next, sizeof next) == sizeof next) {
    reported.push_back(next);
  }
  close(reports[0]);
  int status = 0;
  waitpid(writer, &status, 0);
  // A child that left through _exit(1) would have a normal exit status, so this tells the intended
  // kill from a writer that gave up.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
  ASSERT_GE(reported.size(), 150u);

  std::unique_ptr<KeyStore> store = Open();
  for (int32_t i : reported) {
    ASSERT_EQ(store->GetInt("key-" + std::to_string(i)), i * 3 - 1000) << "lost write " << i;
  }
  // At least, not equal: the kill can land after "latest" was stored for the next number but
  // before that number was reported.
  EXPECT_GE(store->GetInt("latest"), reported.back());
  EXPECT_TRUE(capture_->Lines().empty()) << capture_->Lines().front();
}

// The marks and the table exactly as the store writes them, for files made by hand below.
std::string OurMarks() { return "PRAGMA application_id = 1397115731; PRAGMA user_version = 1;"; }
// Together with the marks, this text makes a hand-built file pass for the store's own. The same
// pair with a second table beside it is one of the damaged cases, so an exact match of the whole
// schema is expected.
constexpr const char* kOurTable =
    "CREATE TABLE keys("
    " name TEXT NOT NULL PRIMARY KEY COLLATE BINARY,"
    " value INTEGER NOT NULL"
    "  CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID;";

// Bytes 18 and 19 of the header are 2 in write-ahead mode and 1 in the rollback-journal modes.
bool InWalMode(const std::filesystem::path& file) {
  const std::string bytes = ReadBytes(file);
  // The size is tested first, so the two index reads stay inside the string for a missing or short
  // file. 100 bytes is the length of a SQLite header.
  return bytes.size() >= 100 && bytes[18] == 2 && bytes[19] == 2;
}

// Another tool (a database browser, a backup script) left our store in its own journal mode.
TEST_F(KeyStoreFileTest, OurStoreInAnotherJournalModeKeepsEveryKeyAndReturnsToWal) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"delete", "PRAGMA journal_mode = DELETE;"},
      {"truncate", "PRAGMA journal_mode = TRUNCATE;"},
      {"persist, with its journal file left beside", "PRAGMA journal_mode = PERSIST;"
                                                     "INSERT INTO keys VALUES('by the tool', 3);"},
      {"delete, made by hand", "PRAGMA journal_mode = DELETE;"},
  };
  for (const auto& [what, sql] : cases) {
    SCOPED_TRACE(what);
    // Clears the journal files and any moved copy of the previous case, which would otherwise blur
    // the checks for this one.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    capture_->Clear();
    std::vector<std::pair<std::string, int32_t>> kept = {{"coins", 120}, {"level.2.stars", 3}};
    if (std::string_view(what).ends_with("by hand")) {
      RunSql(file_, OurMarks() + kOurTable + "INSERT INTO keys VALUES('coins', 120), ('level.2.stars', 3);");
    } else {
      // This store is destroyed at the end of the branch, before RunSql. Leaving write-ahead mode
      // needs the database to itself, so an open store would make the change fail.
      std::unique_ptr<KeyStore> store = Open();
      for (const auto& [key, value] : kept) store->SetInt(key, value);
    }
    RunSql(file_, sql);
    // Proves the setup took effect. Without it, a file still in write-ahead mode would pass the
    // later checks for no reason.
    ASSERT_FALSE(InWalMode(file_));
    if (sql.find("by the tool") != std::string::npos) kept.emplace_back("by the tool", 3);

    {
      std::unique_ptr<KeyStore> store = Open();
      EXPECT_EQ(store->File(), file_) << "the store is used from its file, not from memory";
      for (const auto& [key, value] : kept) EXPECT_EQ(store->GetInt(key), value) << key;
      store->SetInt("after", 9);
      EXPECT_EQ(store->UnsavedCount(), 0u);
    }
    EXPECT_TRUE(capture_->Lines().empty()) << capture_->Lines().front();
    EXPECT_FALSE(std::filesystem::exists(WithSuffix(file_, ".damaged-1")));
    // Checked after the store has closed and before the next one opens, so the mode seen is the
    // one the first reopening left in the file.
    EXPECT_TRUE(InWalMode(file_));
    std::unique_ptr<KeyStore> reopened = Open();
    EXPECT_EQ(reopened->GetInt("after"), 9);
    EXPECT_EQ(reopened->GetInt("coins"), 120);
  }
}

TEST_F(KeyStoreFileTest, ForeignRollbackJournalMovesAsideWithItsFile) {
  RunSql(file_, "PRAGMA application_id = 1234; CREATE TABLE scores(player TEXT);");
  // Written after RunSql has closed its connection, so SQLite doesn't meet these bytes while the
  // foreign database is being made.
  WriteBytes(WithSuffix(file_, "-journal"), std::string(600, 'j'));
  {
    std::unique_ptr<KeyStore> store = Open();
    EXPECT_EQ(store->File(), file_);
    store->SetInt("coins", 1);
  }
  const std::filesystem::path aside = WithSuffix(file_, ".damaged-1");
  EXPECT_TRUE(HoldsBytes(WithSuffix(aside, "-journal"), std::string(600, 'j')));
  // A -journal file beside the new store is allowed as long as it doesn't hold the foreign bytes,
  // hence the joint condition.
  EXPECT_FALSE(std::filesystem::exists(WithSuffix(file_, "-journal")) &&
               ReadBytes(WithSuffix(file_, "-journal")) == std::string(600, 'j'))
      << "the foreign journal must not stay beside the fresh store";
  EXPECT_EQ(Open()->GetInt("coins"), 1);
}

// One way to spoil a file. The maker receives a path in an empty folder and must have closed every
// connection when it returns, because the test then takes the bytes as the original to compare
// with.
struct DamagedCase {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  bool hasJournal;  // leaves a -wal file beside it that must move with it
};

// The cases run from bytes that aren't a database, through sound databases of other programs, to
// files that carry the store's marks but not its exact schema. All of them must end the same way:
// moved aside whole, with a fresh store in their place.
std::vector<DamagedCase> DamagedCases() {
  return {
      {"garbage bytes",
       [](const std::filesystem::path& file) {
         std::string bytes;
         for (int i = 0; i < 5000; ++i) {
           // A fixed pattern starting 11, 48, 85, so each run gets the same bytes. As 37 is odd,
           // it passes through all 256 values before repeating.
           bytes.push_back(static_cast<char>((i * 37 + 11) % 256));
         }
         WriteBytes(file, bytes);
       },
       false},
      {"text shorter than a header", [](const auto& file) { WriteBytes(file, "volume=7\n"); },
       false},
      // Found by the store's fuzz target: an "empty" database (no marks, no tables) whose free
      // list is damaged. Written into, it lost the write when the next run found the damage.
      {"an empty database with a damaged free list",
       [](const std::filesystem::path& file) {
         // The length is given because the data contains zero bytes, and a string built from the
         // bare literal would end at the first of them.
         WriteBytes(file, std::string(
           "\x53\x51\x4c\x69\x74\x65\x20\x66\x6f\x72\x6d\x61\x74\x20\x33\x00\x10\x00\x01\x01\x00\x40\x20\x20"
           "\x08\x00\x00\x00\x00\x00\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
           "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
           "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x40\x20\x20\x08\x00\x00\x04\x00\x00\x02\x02\x00\x00"
           "\x00\x2e\x63\x01\x0d\x0a\x00\x00\x00\x07",
           106));
       },
       false},
      {"another program's database",
       [](const auto& file) {
         RunSql(file, "CREATE TABLE scores(player TEXT, points INT);"
                      "INSERT INTO scores VALUES('ana', 10), ('bo', 20);");
       },
       false},
      {"another program's database with an unmerged journal",
       [](const auto& file) {
         // The final argument keeps the -wal file. The table is created after the switch to
         // write-ahead mode, so the table and its three rows live in that file and are lost to
         // anyone who moves the database without it.
         RunSql(file,
                "PRAGMA journal_mode = WAL; CREATE TABLE scores(player TEXT, points INT);"
                "INSERT INTO scores VALUES('ana', 10), ('bo', 20), ('cy', 30);",
                true);
       },
       true},
      {"a database marked by another program",
       [](const auto& file) {
         RunSql(file, "PRAGMA application_id = 1234; CREATE TABLE scores(player TEXT);");
       },
       false},
      {"our store with its key table smashed",
       [](const auto& file) {
         {
           Log quiet;
           std::unique_ptr<KeyStore> store = KeyStore::Open(file, quiet);
           for (int i = 0; i < 50; ++i) {
             store->SetInt("key-" + std::to_string(i), i);
           }
         }
         std::string bytes = ReadBytes(file);
         ASSERT_GE(bytes.size(), 8192u);
         // Overwrites the second 4096 bytes and leaves the first 4096 alone, so the header and its
         // marks still look right and the damage lies deeper in the file.
         for (size_t i = 4096; i < 8192; ++i) {
           bytes[i] = static_cast<char>(0xA5);
         }
         WriteBytes(file, bytes);
       },
       false},
      {"our marks on a file with a table of another program",
       [](const auto& file) { RunSql(file, OurMarks() + kOurTable + "CREATE TABLE scores(points INT);"); },
       false},
      {"our marks on a key table of another layout",
       [](const auto& file) {
         RunSql(file, OurMarks() + "CREATE TABLE keys(name TEXT PRIMARY KEY, value TEXT);"
                                   "INSERT INTO keys VALUES('coins', 'many');");
       },
       false},
      {"our store after another tool added a column",
       [](const auto& file) {
         {
           Log quiet;
           // The temporary store is destroyed at the end of this statement, so its connection is
           // closed before RunSql alters the table.
           KeyStore::Open(file, quiet)->SetInt("coins", 5);
         }
         RunSql(file, "ALTER TABLE keys ADD COLUMN note TEXT;");
       },
       false},
      {"our store after another tool added an index",
       [](const auto& file) {
         {
           Log quiet;
           KeyStore::Open(file, quiet)->SetInt("coins", 5);
         }
         // The keys table itself is unchanged here, yet an extra index is enough for the file to
         // be set aside.
         RunSql(file, "CREATE INDEX by_value ON keys(value);");
       },
       false},
  };
}

TEST_F(KeyStoreFileTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    capture_->Clear();
    c.make(file_);
    // Both files are copied before the store opens, since opening moves them and puts new ones
    // under the same names.
    const std::string original = ReadBytes(file_);
    const std::string originalJournal = ReadBytes(WithSuffix(file_, "-wal"));
    ASSERT_EQ(std::filesystem::exists(WithSuffix(file_, "-wal")), c.hasJournal);
    const std::filesystem::path aside = WithSuffix(file_, ".damaged-1");

    {
      std::unique_ptr<KeyStore> store = Open();
      EXPECT_EQ(store->File(), file_);
      // The smashed store did hold key-1, so its absence shows that the new store starts empty and
      // doesn't take over part of the old data.
      EXPECT_FALSE(store->HasKey("key-1"));
      EXPECT_EQ(store->GetInt("key-1"), 0);
      store->SetInt("key-1", 77);
    }

    EXPECT_TRUE(HoldsBytes(aside, original)) << "the damaged bytes are kept as they were";
    if (c.hasJournal) {
      EXPECT_TRUE(HoldsBytes(WithSuffix(aside, "-wal"), originalJournal));
      // SQLite looks for the journal under the database's own name plus -wal, so the three rows
      // are found only if both files got matching new names. The bytes are compared before this,
      // while no connection has yet opened the pair.
      EXPECT_EQ(CountRows(aside, "scores"), 3) << "the copy and its journal stay a pair";
    }
    const std::vector<CaptureSink::Entry> entries = capture_->Entries();
    // Must be an ASSERT, as the lines below index the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Warning);
    // The closing quote matters: the moved file's path begins with the original path, so without
    // the quote that name alone would satisfy this search.
    EXPECT_NE(entries[0].line.find("\"" + file_.string() + "\""), std::string::npos)
        << entries[0].line;
    EXPECT_NE(entries[0].line.find("\"" + aside.string() + "\""), std::string::npos)
        << entries[0].line;

    // The fresh store is a normal one: it keeps its writes and opens without complaint.
    std::unique_ptr<KeyStore> reopened = Open();
    EXPECT_EQ(reopened->GetInt("key-1"), 77);
    EXPECT_EQ(capture_->Entries().size(), 1u);
  }
}

TEST_F(KeyStoreFileTest, SecondDamageTakesTheNextFreeName) {
  WriteBytes(file_, std::string(300, 'a'));
  // The returned store is dropped at once, which closes it and leaves a fresh database at the path
  // for the next write to replace.
  Open();
  WriteBytes(file_, std::string(300, 'b'));
  Open();

  EXPECT_TRUE(HoldsBytes(WithSuffix(file_, ".damaged-1"), std::string(300, 'a')));
  EXPECT_TRUE(HoldsBytes(WithSuffix(file_, ".damaged-2"), std::string(300, 'b')));
  EXPECT_EQ(capture_->Count(LogLevel::Warning, ".damaged-1\""), 1u);
  EXPECT_EQ(capture_->Count(LogLevel::Warning, ".damaged-2\""), 1u);
}

TEST_F(KeyStoreFileTest, UnusablePathFallsBackToMemoryWithoutMovingAnything) {
  const std::filesystem::path blocker = folder_ / "blocker";
  WriteBytes(blocker, "not a folder");
  const std::filesystem::path folderInTheWay = folder_ / "folder.db";
  std::filesystem::create_directories(folderInTheWay / "inside");

  const std::filesystem::path pipeInTheWay = folder_ / "pipe.db";
  ASSERT_EQ(mkfifo(pipeInTheWay.c_str(), 0600), 0);
  // A dangling link: following it would create the store where it points.
  const std::filesystem::path danglingLink = folder_ / "dangling.db";
  std::filesystem::create_symlink(folder_ / "pointed-at.db", danglingLink);

  for (const std::filesystem::path& file : {blocker / "keys.db", folderInTheWay, pipeInTheWay, danglingLink}) {
    SCOPED_TRACE(file.string());
    capture_->Clear();
    std::unique_ptr<KeyStore> store = KeyStore::Open(file, log_);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->File().empty());
    store->SetInt("volume", 8);
    EXPECT_EQ(store->GetInt("volume"), 8);
    EXPECT_EQ(capture_->Count(LogLevel::Error, "\"" + file.string() + "\""), 1u);
    EXPECT_EQ(capture_->Entries().size(), 1u);
  }
  EXPECT_EQ(ReadBytes(blocker), "not a folder");
  EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay / "inside"));
  EXPECT_FALSE(std::filesystem::exists(WithSuffix(folderInTheWay, ".damaged-1")));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "pointed-at.db"));
}

TEST_F(KeyStoreFileTest, WritesRefusedByALockStayInMemoryAndAreSavedLater) {
  std::unique_ptr<KeyStore> store = Open();
  store->SetInt("before", 1);

  // Another process takes the write lock and keeps it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock without changing anything, so the store's writes are
  // refused while its file stays intact.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

  store->SetInt("a", 10);
  store->SetInt("b", 20);
  store->SetInt("a", 11);
  EXPECT_EQ(store->GetInt("a"), 11);
  EXPECT_EQ(store->GetInt("b"), 20);
  // Three writes were refused but only two keys are waiting, since the second value of "a"
  // replaced the first.
  EXPECT_EQ(store->UnsavedCount(), 2u);
  EXPECT_EQ(capture_->Entries().size(), 1u) << "one report for the whole run of failures";
  EXPECT_EQ(capture_->Count(LogLevel::Error, "\"" + file_.string() + "\""), 1u);

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  // One successful write also carries the waiting values: "c" goes in together with a = 11 and b =
  // 20, and the count drops to zero.
  store->SetInt("c", 30);
  EXPECT_EQ(store->UnsavedCount(), 0u);
  EXPECT_EQ(capture_->Count(LogLevel::Info, "works again"), 1u);

  // A value that fails just before closing is still saved on the way out.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("last", 40);
  EXPECT_EQ(store->UnsavedCount(), 1u);
  EXPECT_EQ(capture_->Count(LogLevel::Error, "Could not save"), 2u) << "a new run of failures";
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock has to be released before this point. The destructor makes the last attempt to save
  // "last", and no later call would retry it.
  store.reset();
  sqlite3_close(other);

  std::unique_ptr<KeyStore> reopened = Open();
  for (const auto& [key, value] :
       std::vector<std::pair<const char*, int32_t>>{{"before", 1}, {"a", 11}, {"b", 20},
                                                    {"c", 30}, {"last", 40}}) {
    EXPECT_EQ(reopened->GetInt(key), value) << key;
  }
}

// Runs in a child process because it limits the size of every file the process writes.
std::string WriteThroughAFullDisk(const std::filesystem::path& file) {
  // Passing the file size limit raises SIGXFSZ, which by default ends the process. With it
  // ignored, the write fails with an error instead, as it would on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  Log log;
  auto capture = std::make_shared<CaptureSink>();
  log.AddSink(capture);
  std::unique_ptr<KeyStore> store = KeyStore::Open(file, log);
  if (store->File().empty()) {
    return "store did not open";
  }
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t unlimited = limit.rlim_cur;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again further down.
  limit.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);

  constexpr int kKeys = 60;
  for (int i = 0; i < kKeys; ++i) {
    store->SetInt("key-" + std::to_string(i), -i);
  }
  for (int i = 0; i < kKeys; ++i) {
    if (store->GetInt("key-" + std::to_string(i)) != -i) {
      return "value lost from memory: key-" + std::to_string(i);
    }
  }
  // Guards the test itself: if all 60 writes fit under 64 KiB, nothing below would have been
  // tried.
  if (store->UnsavedCount() == 0) {
    return "the disk never filled up";
  }
  if (capture->Count(LogLevel::Error, "Could not save") != 1 || capture->Entries().size() != 1) {
    return "expected exactly one error line, got " + std::to_string(capture->Entries().size());
  }

  limit.rlim_cur = unlimited;
  setrlimit(RLIMIT_FSIZE, &limit);
  // A single new write after space returns must bring all the waiting values to disk with it.
  store->SetInt("after", 1);
  if (store->UnsavedCount() != 0) {
    return "unsaved values remain after space came back";
  }
  store.reset();
  std::unique_ptr<KeyStore> reopened = KeyStore::Open(file, log);
  for (int i = 0; i < kKeys; ++i) {
    if (reopened->GetInt("key-" + std::to_string(i)) != -i) {
      return "value lost on disk: key-" + std::to_string(i);
    }
  }
  // An empty string means success. Any other text is the problem, which the parent prints.
  return reopened->GetInt("after") == 1 ? "" : "last value lost on disk";
}

TEST_F(KeyStoreFileTest, FullDiskKeepsValuesInMemoryUntilSpaceReturns) {
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(result[0]);
    const std::string problem = WriteThroughAFullDisk(file_);
    // On success the text is empty, and writing zero bytes returns 0, which equals its size, so
    // the child still exits with 0.
    const bool sent = write(result[1], problem.data(), problem.size()) ==
                      static_cast<ssize_t>(problem.size());
    // Leaves without returning into the test framework, which would otherwise go on running tests
    // in the child as well.
    _exit(sent ? 0 : 1);
  }
  close(result[1]);
  std::string problem;
  char buffer[256];
  // Reads until the child's end closes, and only then waits for the child, so a long message can't
  // leave both sides waiting.
  for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;) {
    problem.append(buffer, static_cast<size_t>(got));
  }
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The exit status is checked first because a child that crashed would also send nothing, and an
  // empty message counts as success.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed: " << status;
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace engine
