// Changes that belong together, additions on the stored value, and a store file that changes
// under the running game: replaced, removed, or planted as a link.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/store/key_store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Runs SQL on the file through a connection of its own, as another program would.
void RunSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
  path += suffix;
  return path;
}

class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override { log_.AddSink(capture_); }
  std::unique_ptr<KeyStore> Open(const std::filesystem::path& file) { return KeyStore::Open(file, log_); }
  std::unique_ptr<KeyStore> Open() { return Open(file_); }

  testsupport::TempFolder temp_{"sf-batch"};
  std::filesystem::path file_ = temp_.path() / "keys.db";
  Log log_;
  std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
};

// --- What a change leaves ----------------------------------------------------------------------

struct ChangeCase {
  const char* what;
  KeyBatch batch;
  int32_t before;  // "k" before the batch
  int32_t after;   // "k" after it
};

std::vector<ChangeCase> ChangeCases() {
  return {
      {"set", KeyBatch().Set("k", -7), 40, -7},
      {"add", KeyBatch().Add("k", 300), 250, 550},
      {"add held at the top", KeyBatch().Add("k", 500), kMax - 100, kMax},
      {"add held at the bottom", KeyBatch().Add("k", -5), kMin + 2, kMin},
      {"add while below: below", KeyBatch().AddWhileBelow("k", 1, 4), 3, 4},
      {"add while below: at the ceiling", KeyBatch().AddWhileBelow("k", 1, 4), 4, 4},
      {"add while below: above", KeyBatch().AddWhileBelow("k", 1, 4), 9, 9},
      {"changes in order, each on the one before", KeyBatch().Add("k", 2).Set("k", 10).Add("k", 5), 1, 15},
      {"a later step sees the earlier one", KeyBatch().Add("k", 1).AddWhileBelow("k", 1, 2), 0, 2},
  };
}

TEST_F(StoreFileTest, EachChangeLeavesItsValueInMemoryAndOnDisk) {
  for (const ChangeCase& c : ChangeCases()) {
    SCOPED_TRACE(c.what);
    std::remove(file_.c_str());
    {
      std::unique_ptr<KeyStore> store = Open();
      store->SetInt("k", c.before);
      store->Apply(c.batch);
      EXPECT_EQ(store->GetInt("k"), c.after);
      std::unique_ptr<KeyStore> memory = KeyStore::InMemory();
      memory->SetInt("k", c.before);
      memory->Apply(c.batch);
      EXPECT_EQ(memory->GetInt("k"), c.after) << "in memory only";
    }
    EXPECT_EQ(Open()->GetInt("k"), c.after);
  }
}

// --- The stored value, never a stale copy -----------------------------------------------------

// Another program changes the balance after the store read it; the game's additions start from
// what is stored.
TEST_F(StoreFileTest, AdditionsWorkOnTheStoredValue) {
  struct Case {
    const char* what;
    KeyBatch batch;
    int32_t coins;
    int32_t progress;
  };
  const std::vector<Case> cases = {
      {"AddInt", KeyBatch(), 1299, 3},
      {"a batch", KeyBatch().Add("GameCurrency", 300).AddWhileBelow("LevelInfo", 1, 5), 1299, 4},
      {"add while below, on the stored counter", KeyBatch().AddWhileBelow("LevelInfo", 1, 3), 999, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(file_.c_str());
    std::unique_ptr<KeyStore> store = Open();
    store->Apply(KeyBatch().Set("GameCurrency", 250).Set("LevelInfo", 1));
    RunSql(file_, "UPDATE keys SET value = 999 WHERE name = 'GameCurrency';"
                  "UPDATE keys SET value = 3 WHERE name = 'LevelInfo';");
    if (c.batch.empty()) {
      store->AddInt("GameCurrency", 300);
    } else {
      store->Apply(c.batch);
    }
    // Memory follows every key the change touched.
    for (const KeyBatch::Change& change : c.batch.changes()) {
      EXPECT_EQ(store->GetInt(change.key), change.key == "GameCurrency" ? c.coins : c.progress) << change.key;
    }
    if (c.batch.empty()) {
      EXPECT_EQ(store->GetInt("GameCurrency"), c.coins);
    }
    store.reset();
    std::unique_ptr<KeyStore> reopened = Open();
    EXPECT_EQ(reopened->GetInt("GameCurrency"), c.coins);
    EXPECT_EQ(reopened->GetInt("LevelInfo"), c.progress);
  }
}

// --- All or nothing ----------------------------------------------------------------------------

// The disk refuses the second change of a batch: the first is not kept without it, both stay
// in memory, and both are saved together by the next write that gets through.
TEST_F(StoreFileTest, ABatchRefusedHalfWayKeepsNothingOnDiskUntilAllOfItIsSaved) {
  std::unique_ptr<KeyStore> store = Open();
  store->Apply(KeyBatch().Set("GameCurrency", 250).Set("LevelInfo", 2));
  RunSql(file_, "CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.name = 'LevelInfo'"
                " BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  store->Apply(KeyBatch().Add("GameCurrency", 300).Add("LevelInfo", 1));
  EXPECT_EQ(store->GetInt("GameCurrency"), 550);
  EXPECT_EQ(store->GetInt("LevelInfo"), 3);
  EXPECT_EQ(store->UnsavedCount(), 2u);
  EXPECT_EQ(capture_->Count(LogLevel::Error, "Could not save"), 1u);
  {
    Log quiet;
    std::unique_ptr<KeyStore> onDisk = KeyStore::ReadOnly(file_, quiet);
    EXPECT_EQ(onDisk->GetInt("GameCurrency"), 250) << "coins paid without the progress";
    EXPECT_EQ(onDisk->GetInt("LevelInfo"), 2);
  }

  RunSql(file_, "DROP TRIGGER refuse;");
  store->SetInt("Level", 4);
  EXPECT_EQ(store->UnsavedCount(), 0u);
  store.reset();
  std::unique_ptr<KeyStore> reopened = Open();
  EXPECT_EQ(reopened->GetInt("GameCurrency"), 550);
  EXPECT_EQ(reopened->GetInt("LevelInfo"), 3);
  EXPECT_EQ(reopened->GetInt("Level"), 4);
}

// --- The file changes under the running game -------------------------------------------------

// A game writes 550 coins, the file is replaced or removed behind it, and the game writes again
// and then dies without closing (as a kill would). The store says so once, writes nothing more,
// and the next run reads the file that is there, never merged with the old session's journal.
struct UnderTheGameCase {
  const char* what;
  bool replace;  // replace with a store holding 999 coins; otherwise remove
  const char* word;
  int32_t nextRunReads;
};

class FileChangedUnderTheGameTest : public StoreFileTest, public ::testing::WithParamInterface<UnderTheGameCase> {};

TEST_P(FileChangedUnderTheGameTest, IsNoticedOnceAndNeverMerged) {
  const UnderTheGameCase& c = GetParam();
  const std::filesystem::path replacement = temp_.path() / "replacement.db";
  const std::filesystem::path old = temp_.path() / "old.db";
  {
    Log quiet;
    KeyStore::Open(replacement, quiet)->SetInt("GameCurrency", 999);
  }

  const std::filesystem::path file = file_;
  testsupport::ChildProcess game([&](testsupport::Turns& turns) -> std::string {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.AddSink(capture);
    std::unique_ptr<KeyStore> store = KeyStore::Open(file, log);
    store->SetInt("GameCurrency", 550);
    if (!turns.Pass()) return "the parent went away";
    store->SetInt("GameCurrency", 600);
    store->SetInt("LevelInfo", 3);
    if (store->SavesToFile()) return "still saving into a file that is not its own";
    if (capture->Count(LogLevel::Warning, std::string(c.word) + " while the game ran") != 1 ||
        capture->Count(LogLevel::Warning, "\"" + file.string() + "\"") != 1 || capture->Lines().size() != 1) {
      return "expected one warning naming the file, got " + std::to_string(capture->Lines().size()) + " lines";
    }
    if (store->GetInt("GameCurrency") != 600) return "the run lost its own value from memory";
    store.release();  // no closing: the next run finds what a kill leaves
    return "";
  });
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.Pass());
  if (c.replace) {
    std::filesystem::rename(file_, old);
    std::filesystem::rename(replacement, file_);
  } else {
    std::filesystem::remove(file_);
  }
  EXPECT_EQ(game.Finish(), "");

  std::unique_ptr<KeyStore> next = Open();
  EXPECT_EQ(next->GetInt("GameCurrency"), c.nextRunReads);
  EXPECT_FALSE(next->HasKey("LevelInfo"));
  EXPECT_FALSE(std::filesystem::exists(WithSuffix(file_, ".damaged-1"))) << "the next run found a damaged file";
  EXPECT_TRUE(capture_->Lines().empty()) << capture_->Lines().front();
  if (c.replace) {
    // The old file, wherever it went, has everything its session saved.
    EXPECT_EQ(Open(old)->GetInt("GameCurrency"), 550);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileChangedUnderTheGameTest,
                         ::testing::Values(UnderTheGameCase{"replaced", true, "replaced", 999},
                                           UnderTheGameCase{"removed", false, "removed", 0}),
                         [](const auto& param) { return std::string(param.param.what); });

// --- Links ------------------------------------------------------------------------------------

// A link planted where the store lives would send every save wherever it points.
TEST_F(StoreFileTest, AStorePathThatIsALinkIsRefusedAndWhatItPointsAtIsLeftAlone) {
  const std::filesystem::path elsewhere = temp_.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const std::filesystem::path target = elsewhere / "their.db";
  {
    Log quiet;
    KeyStore::Open(target, quiet)->SetInt("theirs", 5);
  }
  struct Case {
    const char* what;
    std::filesystem::path link;
    std::filesystem::path pointsAt;
  };
  const std::vector<Case> cases = {
      {"a link to another store", temp_.path() / "linked.db", target},
      {"a dangling link", temp_.path() / "squadfire.db", elsewhere / "made-by-us.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture_->Clear();
    std::filesystem::create_symlink(c.pointsAt, c.link);
    for (bool readOnly : {false, true}) {
      std::unique_ptr<KeyStore> store = readOnly ? KeyStore::ReadOnly(c.link, log_) : Open(c.link);
      EXPECT_TRUE(store->File().empty());
      EXPECT_FALSE(store->HasKey("theirs"));
      store->SetInt("ours", 1);
      EXPECT_EQ(store->GetInt("ours"), 1);
    }
    EXPECT_EQ(capture_->Count(LogLevel::Error, "symbolic link"), 1u);
    EXPECT_EQ(capture_->Count(LogLevel::Warning, "symbolic link"), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "made-by-us.db"));
  Log quiet;
  std::unique_ptr<KeyStore> theirs = KeyStore::Open(target, quiet);
  EXPECT_EQ(theirs->GetInt("theirs"), 5);
  EXPECT_FALSE(theirs->HasKey("ours"));
}

TEST_F(StoreFileTest, ADataFolderThatIsItselfALinkStaysUsable) {
  const std::filesystem::path real = temp_.path() / "real";
  std::filesystem::create_directories(real);
  const std::filesystem::path linked = temp_.path() / "linked";
  std::filesystem::create_directory_symlink(real, linked);
  {
    std::unique_ptr<KeyStore> store = Open(linked / "keys.db");
    EXPECT_EQ(store->File(), linked / "keys.db");
    store->SetInt("GameCurrency", 300);
    EXPECT_TRUE(store->SavesToFile());
  }
  EXPECT_EQ(Open(real / "keys.db")->GetInt("GameCurrency"), 300);
  EXPECT_TRUE(capture_->Lines().empty()) << capture_->Lines().front();
}

// --- Read only --------------------------------------------------------------------------------

TEST_F(StoreFileTest, AReadOnlyStorePlaysOnTheSavedValuesAndNeverWrites) {
  {
    std::unique_ptr<KeyStore> store = Open();
    store->Apply(KeyBatch().Set("GameCurrency", 250).Set("LevelInfo", 2));
  }
  std::unique_ptr<KeyStore> store = KeyStore::ReadOnly(file_, log_);
  EXPECT_EQ(store->GetInt("GameCurrency"), 250);
  EXPECT_EQ(store->GetInt("LevelInfo"), 2);
  store->AddInt("GameCurrency", 300);
  store->Apply(KeyBatch().Add("LevelInfo", 1));
  EXPECT_EQ(store->GetInt("GameCurrency"), 550);
  EXPECT_FALSE(store->SavesToFile());
  store.reset();
  std::unique_ptr<KeyStore> reopened = Open();
  EXPECT_EQ(reopened->GetInt("GameCurrency"), 250);
  EXPECT_EQ(reopened->GetInt("LevelInfo"), 2);

  // Nothing to read is an empty store, and nothing is created.
  std::unique_ptr<KeyStore> none = KeyStore::ReadOnly(temp_.path() / "none.db", log_);
  EXPECT_FALSE(none->HasKey("GameCurrency"));
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "none.db"));
  testsupport::WriteText(temp_.path() / "empty.db", "");  // as a writer's fresh store starts
  EXPECT_FALSE(KeyStore::ReadOnly(temp_.path() / "empty.db", log_)->HasKey("GameCurrency"));
  EXPECT_TRUE(capture_->Lines().empty()) << capture_->Lines().front();
}

TEST_F(StoreFileTest, AReadOnlyStoreLeavesADamagedFileWhereItIs) {
  testsupport::WriteText(file_, std::string(4096, 'x'));
  std::unique_ptr<KeyStore> store = KeyStore::ReadOnly(file_, log_);
  EXPECT_FALSE(store->HasKey("GameCurrency"));
  EXPECT_EQ(capture_->Count(LogLevel::Warning, "\"" + file_.string() + "\""), 1u);
  EXPECT_FALSE(std::filesystem::exists(WithSuffix(file_, ".damaged-1")));
  EXPECT_EQ(std::filesystem::file_size(file_), 4096u);
}

}  // namespace
}  // namespace engine
