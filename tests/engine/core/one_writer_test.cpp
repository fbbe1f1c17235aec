// Two copies of the game on one data folder, as two real processes: the first saves; the second
// plays on the saved progress, says so once naming the folder, and saves nothing. Runtimes of one
// process share the folder.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/core/runtime.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

class OneWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.contentDir = folder_.path() / "content";  // no build settings: the defaults name the files
    config_.dataDir = folder_.path() / "data";
    config_.logToStderr = false;
    config_.logToFile = true;
    Log quiet;
    // The store alone takes no lock: the folder is still free for the copies below.
    KeyStore::Open(store(), quiet)->SetInt("GameCurrency", 250);
  }
  std::filesystem::path store() const { return *config_.dataDir / BuildSettings().storeFileName; }
  int32_t Saved(const char* key) const {
    Log quiet;
    return KeyStore::ReadOnly(store(), quiet)->GetInt(key);
  }
  // Lines of the log file holding `text`.
  int LogLines(const std::string& text) const {
    std::ifstream in(*config_.dataDir / BuildSettings().logFileName);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    return count;
  }

  testsupport::TempFolder folder_{"sf-writer"};
  RuntimeConfig config_;
};

TEST_F(OneWriterTest, TheSecondCopyOnAFolderPlaysWithoutSavingAndSaysSoOnce) {
  testsupport::ChildProcess first([&](testsupport::Turns& turns) -> std::string {
    Runtime game(config_);
    if (game.savingElsewhere()) return "the first copy does not save";
    if (!turns.Pass()) return "the parent went away";
    game.keys().AddInt("GameCurrency", 300);  // a win while the second copy runs
    return game.keys().GetInt("GameCurrency") == 550 ? "" : "the first copy's win was not added to 250";
  });
  ASSERT_TRUE(first.Pass());
  {
    Runtime second(config_);
    EXPECT_TRUE(second.savingElsewhere());
    EXPECT_EQ(second.keys().GetInt("GameCurrency"), 250) << "it plays on the saved progress";
    second.keys().AddInt("GameCurrency", 500);
    EXPECT_EQ(second.keys().GetInt("GameCurrency"), 750);
    EXPECT_FALSE(second.keys().SavesToFile());
    EXPECT_EQ(first.Finish(), "");
  }
  EXPECT_EQ(Saved("GameCurrency"), 550) << "the second copy's copy overwrote the first's win";
  EXPECT_EQ(LogLines("Another copy of the game is saving to \"" + config_.dataDir->string() + "\""), 1);
}

TEST_F(OneWriterTest, RuntimesOfOneProcessShareTheFolderAndBothSave) {
  {
    Runtime first(config_);
    Runtime second(config_);
    EXPECT_FALSE(first.savingElsewhere());
    EXPECT_FALSE(second.savingElsewhere());
    first.keys().AddInt("GameCurrency", 300);
    second.keys().AddInt("GameCurrency", 500);  // on the stored 550, not its own copy's 250
    EXPECT_EQ(second.keys().GetInt("GameCurrency"), 1050);
  }
  EXPECT_EQ(Saved("GameCurrency"), 1050);
  EXPECT_EQ(LogLines("Another copy"), 0);
}

}  // namespace
}  // namespace engine
