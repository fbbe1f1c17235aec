// The Audience Network ads reload 5 s after a show, while the shown ad may still be on screen;
// the shipped watch-video rotation reaches every network it names.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/ads/ads_fixture.h"

namespace {

using adstest::AdsTest;
using adstest::Sequence;
using ads::AdNetwork;
using adsdk::Unit;

struct KeptOpenCase {
  const char* name;
  AdNetwork network;
  Unit unit;
};

class KeptOpenTest : public AdsTest, public testing::WithParamInterface<KeptOpenCase> {};

// Open 8 s: the replacement loaded at 6 s, before the close. The close must dispose the ad that
// was shown, so the replacement is what the next request shows.
TEST_P(KeptOpenTest, AnAdKeptOpenPastItsReloadLeavesALoadedReplacementTheNextRequestShows) {
  Configure({Sequence({GetParam().network})});
  StartAds();
  RunSeconds(3.5f);  // loaded 2 s after the start, filled 1 s later
  ASSERT_TRUE(manager().showAdNetwork(GetParam().network));
  ASSERT_EQ(shows(GetParam().unit), 1);
  RunSeconds(8.0f);
  ASSERT_TRUE(sdks().adOnScreen());
  ASSERT_EQ(loads(GetParam().unit), 2) << "the replacement was not loaded while the ad was open";
  ASSERT_TRUE(sdks().CloseShownAd());
  RunFrames(1);

  const bool replacementLoaded = GetParam().unit == Unit::AudienceInterstitial ? manager().interstitialLoaded()
                                                                                : manager().rewardedLoaded();
  EXPECT_TRUE(replacementLoaded);
  EXPECT_TRUE(manager().showAdNetwork(GetParam().network));
  EXPECT_TRUE(sdks().adOnScreen());
  EXPECT_EQ(shows(GetParam().unit), 2);
}

INSTANTIATE_TEST_SUITE_P(
    AudienceNetwork, KeptOpenTest,
    testing::Values(KeptOpenCase{"Interstitial", AdNetwork::FACEBOOKINTERSTITIAL, Unit::AudienceInterstitial},
                    KeptOpenCase{"RewardedVideo", AdNetwork::FACEBOOKREWARDEDVIDEO, Unit::AudienceRewarded}),
    [](const auto& test) { return std::string(test.param.name); });

// An ad the SDK refuses to show (another is on screen) is not reported as shown: the fail-over
// gets its turn, and the refused ad stays loaded.
TEST_F(AdsTest, AnAudienceNetworkAdTheSdkRefusesIsNotShownAndStaysLoaded) {
  Configure({Sequence({AdNetwork::FACEBOOKINTERSTITIAL})});
  StartAds();
  RunSeconds(3.5f);
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKREWARDEDVIDEO));
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::FACEBOOKINTERSTITIAL));
  EXPECT_TRUE(manager().interstitialLoaded());
  ASSERT_TRUE(sdks().CloseShownAd());
  EXPECT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKINTERSTITIAL));
  EXPECT_EQ(shows(Unit::AudienceInterstitial), 1);
}

std::string ShippedConfiguration() {
  std::ifstream file(testsupport::ProjectContentDir() / "ads" / "ads.json");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The watch-video buttons ask for sequence 2; each press is watched to its end and the viewer
// waits a moment before the next, as a player does.
TEST_F(AdsTest, WatchVideoPressesWithTheShippedConfigurationShowEachNetworkOfTheRotationInTurn) {
  const std::string shipped = ShippedConfiguration();
  ASSERT_FALSE(shipped.empty());
  WriteContent(adstest::kConfigFile, shipped);
  StartAds();
  RunSeconds(3.5f);
  const std::vector<AdNetwork> rotation = manager().adSequences.at(2).adSequence;
  ASSERT_EQ(rotation.size(), 4u);

  const Unit units[] = {Unit::AdMobRewarded, Unit::ChartboostRewarded, Unit::OrrinRewarded, Unit::AudienceRewarded};
  auto unitOf = [](AdNetwork network) {
    switch (network) {
      case AdNetwork::ADMOBREWARDEDVIDEO: return Unit::AdMobRewarded;
      case AdNetwork::CHARTBOOSTREWARDEDVIDEO: return Unit::ChartboostRewarded;
      case AdNetwork::ORRINADSREWARDEDVIDEO: return Unit::OrrinRewarded;
      case AdNetwork::FACEBOOKREWARDEDVIDEO: return Unit::AudienceRewarded;
      default: return Unit::AdMobBanner;
    }
  };
  for (int press = 0; press < 8; ++press) {
    std::map<Unit, int> before;
    for (Unit unit : units) before[unit] = shows(unit);
    const int coinsBefore = coins();
    manager().ShowSequence(2);
    const Unit expected = unitOf(rotation[static_cast<size_t>(press) % rotation.size()]);
    for (Unit unit : units) {
      EXPECT_EQ(shows(unit) - before[unit], unit == expected ? 1 : 0)
          << "press " << press + 1 << ": " << adsdk::UnitName(unit);
    }
    WatchToTheEnd();
    sdks().CloseShownAd();
    RunSeconds(2.0f);
    EXPECT_EQ(coins() - coinsBefore, 500) << "press " << press + 1;
  }
}

}  // namespace
