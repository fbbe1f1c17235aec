/*
 * Builds a games-service configuration from known constants, writes it where the scenes' manager
 * reads it, and can later search the log for those same constants. SetUp writes the files but
 * starts no scene: a test may first overwrite config/gpg.json or add a scene, then calls Start,
 * and only after that can manager() be used. client() may be null, which tests rely on to show
 * that no sign-in was asked for.
 */
#pragma once
// A runtime with the online games connection's kinds and a configuration file of the test's own,
// and scenes "First" and "Second" that each hold a manager.

#include <string>
#include <vector>

#include "platform/social/play_games_platform.h"
#include "services/gpg_manager.h"
#include "services/services_setup.h"
#include "tests/support/engine_fixture.h"

namespace testsupport {

inline const std::vector<std::string> kTestAchievementIds = {
    "ach-one-1111", "ach-two-2222", "ach-three-3333", "ach-four-4444", "ach-five-5555",
    "ach-six-6666", "ach-seven-7777", "ach-eight-8888", "ach-nine-9999", "ach-ten-0000"};
inline const std::string kTestLeaderboard = "board-secret-4242";
inline const std::string kTestApplicationId = "app-secret-31337";
inline const std::string kTestClientId = "client-secret-8080";

// Takes that many ids from the front of the list. The count must not exceed the ten entries, since
// the index is not checked; 3 stops after the third id and 0 gives an empty array.
inline std::string GpgConfig(bool signInSucceeds, size_t achievements = 10) {
  std::string ids;
  for (size_t i = 0; i < achievements; ++i) ids += (i ? ", \"" : "\"") + kTestAchievementIds[i] + "\"";
  return "{\"applicationId\": \"" + kTestApplicationId + "\", \"webClientId\": \"" + kTestClientId +
         "\", \"signInSucceeds\": " + (signInSucceeds ? "true" : "false") + ", \"LeaderboardID\": \"" +
         kTestLeaderboard + "\", \"AchievementIDs\": [" + ids + "]}";
}

class GpgTest : public EngineTest {
 protected:
  void SetUp() override {
    // Registered before any scene is loaded, because the scenes name the GPGManager kind.
    services::RegisterServiceComponents();
    EngineTest::SetUp();
    WriteContent("config/gpg.json", GpgConfig(true));
    const char* scene = R"({"objects": [
      {"name": "GPGManager", "components": [{"type": "GPGManager", "ConfigFile": "config/gpg.json"}]}]})";
    WriteScene("First", scene);
    WriteScene("Second", scene);
    WriteScene("Plain", R"({"objects": [{"name": "Nothing"}]})");
  }
  services::GPGManager& manager() { return *services::GPGManager::Instance(runtime()); }
  social::PlayGamesPlatform* client() { return social::PlayGamesPlatform::Instance(runtime()); }
  // Every configured value, none of which may ever reach the log.
  static std::vector<std::string> Credentials() {
    std::vector<std::string> all = kTestAchievementIds;
    all.push_back(kTestLeaderboard);
    all.push_back(kTestApplicationId);
    all.push_back(kTestClientId);
    return all;
  }
  // Looks for a value anywhere inside a line, so one embedded in a longer message is caught as
  // well.
  void ExpectNoCredentialLogged() {
    for (const std::string& line : logs().Lines()) {
      for (const std::string& secret : Credentials()) {
        EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
      }
    }
  }
};

}  // namespace testsupport
