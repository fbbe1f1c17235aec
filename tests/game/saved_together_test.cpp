// Each routine's changes that belong together reach the saved file together: a win's pay and
// progress, the player level's two counters, the gun purchase, a paid health video. The file here
// refuses one key of the group (as a full disk or a kill half way would stop the second write);
// none of the group may be on disk without the rest. And a win is on disk the moment it is paid:
// the next run has it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ostream>
#include <string>
#include <vector>

#include "ads/reward_events.h"
#include "game/game_manager.h"
#include "game/gun_selection_script.h"
#include "tests/game/mission_fixture.h"

namespace {

using gametest::MissionTest;
namespace keys = game::keys;

class SavedTogetherTest : public MissionTest {
 public:
  // The routines, as the player sets them off.
  void Win() {
    StartMission(0);
    KillSoldiers(static_cast<size_t>(controller().killTarget()));
    ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel"));
  }
  void FirstMissionFrame() { StartMission(0); }
  void StoreOnGunOne() {
    runtime().keys().SetInt(keys::kGameCurrency, 900);
    Start("gunstore");
    RunFrames(1);
    Get<game::GunSelectionScript>("GunStore").SelectedGunIndex(1);
  }
  void BuyGunOne() { Get<game::GunSelectionScript>("GunStore").Buygun(); }
  void PaidHealthVideo() {
    game::GameManager::Instance().IsForHealth = true;
    ads::AnnounceRewardedVideoEnded(runtime(), ads::RewardedVideoEnd{true, 500});
  }
  void Nothing() {}

 protected:
  void SetUp() override {
    MissionTest::SetUp();
    config_.inMemoryStore = false;
    Restart();
  }
  std::filesystem::path storeFile() { return runtime().dataFolders().data / runtime().build().storeFileName; }
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // The file refuses every write of the key from now on.
  void Refuse(const std::string& key) {
    Sql("CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.name = '" + key +
        "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  int32_t onDisk(const char* key) {
    engine::Log quiet;
    return engine::KeyStore::ReadOnly(storeFile(), quiet)->GetInt(key);
  }
  bool savedOnDisk(const char* key) {
    engine::Log quiet;
    return engine::KeyStore::ReadOnly(storeFile(), quiet)->HasKey(key);
  }
};

using Step = void (SavedTogetherTest::*)();

struct GroupCase {
  const char* name;
  Step setUp;    // once, before the rounds
  Step routine;  // once per round, with one key of the group refused
  std::vector<const char*> group;  // the keys saved together
  std::vector<int32_t> before;     // what each holds before the routine
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class GroupTest : public SavedTogetherTest, public testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTest, NoKeyOfTheGroupReachesTheFileWithoutTheOthers) {
  const GroupCase& c = GetParam();
  (this->*c.setUp)();
  for (size_t refused = 0; refused < c.group.size(); ++refused) {
    SCOPED_TRACE(std::string("refusing ") + c.group[refused]);
    Sql("DROP TRIGGER IF EXISTS refuse;");
    for (size_t i = 0; i < c.group.size(); ++i) runtime().keys().SetInt(c.group[i], c.before[i]);
    Refuse(c.group[refused]);
    (this->*c.routine)();
    bool ran = false;  // in memory the routine's changes stand
    for (size_t i = 0; i < c.group.size(); ++i) ran = ran || key(c.group[i]) != c.before[i];
    EXPECT_TRUE(ran) << "the routine changed nothing";
    for (size_t i = 0; i < c.group.size(); ++i) {
      EXPECT_EQ(onDisk(c.group[i]), c.before[i]) << c.group[i] << " saved without the rest of its group";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routines, GroupTest,
    testing::Values(
        GroupCase{"Win", &SavedTogetherTest::Nothing, &SavedTogetherTest::Win,
                  {keys::kGameCurrency, keys::kLevelInfo}, {250, 0}},
        GroupCase{"PlayerLevel", &SavedTogetherTest::Nothing, &SavedTogetherTest::FirstMissionFrame,
                  {keys::kPlayerLevel, keys::kLevelNumber}, {0, 0}},
        GroupCase{"GunPurchase", &SavedTogetherTest::StoreOnGunOne, &SavedTogetherTest::BuyGunOne,
                  {keys::kBuyGun1, keys::kGameCurrency, keys::kCurrentGunIndex}, {0, 900, 2}},
        GroupCase{"PaidHealthVideo", &SavedTogetherTest::Nothing, &SavedTogetherTest::PaidHealthVideo,
                  {keys::kGameCurrency, keys::kForHealthFunc}, {100, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SavedTogetherTest, QuittingRightAfterAWinKeepsItsCoinsAndProgress) {
  runtime().keys().SetInt(keys::kGameCurrency, 250);
  Win();
  EXPECT_EQ(onDisk(keys::kGameCurrency), 550);
  EXPECT_EQ(onDisk(keys::kLevelInfo), 1);
  Restart();  // the game quit at the panel and started again
  EXPECT_EQ(key(keys::kGameCurrency), 550);
  EXPECT_EQ(key(keys::kLevelInfo), 1);
}

// The player level's counters move once on a fresh store; a kill between them used to leave the
// next run to raise the level a second time.
TEST_F(SavedTogetherTest, ThePlayerLevelRisesOnceOnAFreshStoreAcrossRuns) {
  StartMission(0);
  EXPECT_EQ(onDisk(keys::kPlayerLevel), 1);
  EXPECT_EQ(onDisk(keys::kLevelNumber), 5);
  Restart();
  StartMission(0);
  EXPECT_EQ(key(keys::kPlayerLevel), 1);
  EXPECT_FALSE(savedOnDisk(keys::kHeadShots));
}

}  // namespace
