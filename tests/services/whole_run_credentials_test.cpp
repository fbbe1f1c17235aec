/*
 * Plays the shipped game with its real configuration, posts a score and achievements, reloads the
 * scene, then searches both the in-memory log and the log file for the configured text values.
 * Those values are read from the configuration file itself, so a new key is covered as long as it
 * holds a string or a list of strings at the top level.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/gpg_manager.h"
#include "tests/support/game_fixture.h"

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every text value of the shipped configuration file.
std::vector<std::string> ShippedCredentials() {
  // ReadAll gives empty text for a file it cannot open, and parsing empty text throws, so a
  // missing configuration fails the test here.
  const nlohmann::json config =
      nlohmann::json::parse(ReadAll(testsupport::ProjectContentDir() / "config" / "play_games.json"));
  std::vector<std::string> values;
  for (const auto& [key, value] : config.items()) {
    if (value.is_string()) values.push_back(value.get<std::string>());
    if (value.is_array()) {
      // An entry that is not text makes get throw, so it cannot be passed over unnoticed.
      for (const auto& entry : value) values.push_back(entry.get<std::string>());
    }
  }
  return values;
}

class WholeRunCredentialsTest : public testsupport::GameTest {};

TEST_F(WholeRunCredentialsTest, ALogOfAWholeRunOfTheShippedGameHoldsNoConfiguredCredential) {
  config_.logToFile = true;
  UseProjectContent();
  Start("ShootingAlly");
  RunFrames(120);
  services::GPGManager* manager = services::GPGManager::Instance(runtime());
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->configured());
  EXPECT_FALSE(logs().Contains("Login Failed"));
  manager->postScore(7);
  manager->ShowLeaderboard();
  manager->ShowAchievement();
  manager->UnlockAchievment03(50);
  manager->UnlockAchievment09();
  RunFrames(2);
  EXPECT_TRUE(logs().Contains("Score post Success"));
  EXPECT_TRUE(logs().Contains("3rd achievement Success"));
  // A second load brings a copy of the manager that destroys itself.
  ASSERT_TRUE(runtime().LoadScene("ShootingAlly"));
  RunFrames(60);
  EXPECT_EQ(services::GPGManager::Instance(runtime()), manager);

  const std::vector<std::string> credentials = ShippedCredentials();
  // Guards the search below, which would pass without checking anything if the list came back
  // empty.
  ASSERT_GE(credentials.size(), 12u);
  const std::filesystem::path logFile = runtime().dataFolders().state / runtime().build().logFileName;
  const std::string written = ReadAll(logFile);
  ASSERT_NE(written.find("Score post Success"), std::string::npos);  // the run's own file
  for (const std::string& secret : credentials) {
    for (const std::string& line : logs().Lines()) {
      EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
    }
    EXPECT_EQ(written.find(secret), std::string::npos) << "the log file holds " << secret;
  }
}

}  // namespace
