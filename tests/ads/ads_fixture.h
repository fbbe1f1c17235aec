#pragma once
// The ad manager on a scene of its own ("Start", its object "AdManager"), the game's kinds
// registered (so a paid video lands on the coin balance), and the stand-in SDKs at hand. Each
// test writes the ad configuration it needs before it starts the scene; every network fills
// 1 s after a load unless the test says otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_manager.h"
#include "game/saved_keys.h"
#include "platform/adsdk/ad_sdks.h"
#include "tests/support/game_fixture.h"

namespace adstest {

using ads::AdNetwork;
using adsdk::Unit;

inline constexpr char kConfigFile[] = "ads/test_ads.json";

// Ids that show up nowhere else, so a log line holding one is easy to find.
inline nlohmann::json TestIds() {
  return {{"aSAdmobAppID", "cfg-admob-app"},
          {"aSAdmobBannerID", "cfg-admob-banner"},
          {"aSAdmobInterstitialID", "cfg-admob-interstitial"},
          {"aSAdmobRewardedID", "cfg-admob-rewarded"},
          {"aSChartboostID", "cfg-chartboost-app"},
          {"aSChartboostSignature", "cfg-chartboost-signature-secret"},
          {"aSOrrinAdsID", "cfg-orrin-game"},
          {"FbInterstitialID", "cfg-audience-interstitial"},
          {"FbRewardedID", "cfg-audience-rewarded"},
          {"isRewardedUsed", true}};
}

inline nlohmann::json Sequence(std::initializer_list<AdNetwork> sources, AdNetwork failOver = AdNetwork::EMPTY,
                               bool skipFirst = false) {
  nlohmann::json list = nlohmann::json::array();
  for (AdNetwork source : sources) list.push_back(static_cast<int>(source));
  return {{"adSequence", list}, {"failOver", static_cast<int>(failOver)}, {"skipFirst", skipFirst}};
}

class AdsTest : public testsupport::GameTest {
 protected:
  // The configuration file holds the test ids, these sequences and any further fields.
  void Configure(const std::vector<nlohmann::json>& sequences, const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json config = TestIds();
    config["adSequences"] = sequences;
    for (const auto& [key, value] : extra.items()) config[key] = value;
    WriteContent(kConfigFile, config.dump(1));
  }
  void WriteStartScene(const std::string& configFile = kConfigFile) {
    WriteScene("Start", R"({"objects": [{"name": "AdManager", "components": [{"type": "AdManager", "configFile": ")" +
                            configFile + R"("}]}]})");
  }
  // Starts the scene with the manager and runs its first frame (the manager's start).
  void StartAds() {
    WriteStartScene();
    Start("Start");
    RunFrames(1);
  }

  adsdk::AdSdks& sdks() { return adsdk::Sdks(runtime()); }
  ads::AdManager& manager() {
    ads::AdManager* live = ads::AdManager::Instance(runtime());
    if (!live) throw std::runtime_error("no ad manager");
    return *live;
  }
  int coins() { return runtime().keys().GetInt(game::keys::kGameCurrency); }
  int loads(Unit unit) { return sdks().record(unit).loads; }
  int shows(Unit unit) { return sdks().record(unit).shows; }
  void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  // A rewarded video of the default length (5 s) plays to its end.
  void WatchToTheEnd() { RunSeconds(5.5f); }
};

}  // namespace adstest
