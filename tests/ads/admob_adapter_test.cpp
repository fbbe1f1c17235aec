/*
 * Tests the AdMob adapter, directly and through the ad manager, on a scene driven frame by frame.
 * SDK controls decide whether and when a load fills; the tests let simulated time pass and then
 * compare the SDK's records, the adapter's state and the log. They follow an interstitial from
 * request to replacement, the limit on repeated loads, the extras sent with requests, and banners
 * of accepted and refused sizes. RunSeconds counts 60 frames to a second, so 1.5 s is 90 frames
 * and outlasts the default 1 s fill.
 */
#include <gtest/gtest.h>

#include "ads/admob_adapter.h"
#include "tests/ads/ads_fixture.h"

namespace {

using adstest::AdsTest;
using adstest::Sequence;
using ads::AdNetwork;
using adsdk::Unit;

class AdMobAdapterTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Configure({Sequence({AdNetwork::ADMOBINTERSTITIAL})});
    StartAds();
  }
  ads::AdMob& adMob() { return *manager().adapter(); }
};

TEST_F(AdMobAdapterTest, AShowBeforeTheInterstitialLoadedIsRefused) {
  adMob().RequestInterstitial("cfg-admob-interstitial");
  // No frame runs between the request and the show, so the load has had no time to fill.
  EXPECT_FALSE(adMob().ShowInterstitial());
  EXPECT_EQ(logs().Lines().back(), "Interstitial is not ready yet.");
}

TEST_F(AdMobAdapterTest, AShownInterstitialIsNotShownAgainUntilItClosesAndIsReplaced) {
  // With nothing loaded yet, the call shows nothing but starts the load that the next line counts.
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ADMOBINTERSTITIAL));  // the first request
  EXPECT_EQ(loads(Unit::AdMobInterstitial), 1);
  RunSeconds(1.5f);
  EXPECT_TRUE(logs().Contains("HandleInterstitialLoaded event received."));
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::ADMOBINTERSTITIAL));
  EXPECT_TRUE(logs().Contains("HandleInterstitialOpened event received"));
  EXPECT_TRUE(adMob().interstitialShowed);
  // The first ad is still on screen here, and interstitialShowed is what blocks the second show.
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ADMOBINTERSTITIAL));
  EXPECT_EQ(logs().Lines().back(), "Interstitial already showed");

  // Keeps a handle on the old interstitial, so it can be asked whether it was destroyed and
  // compared with its replacement.
  auto shown = adMob().interstitial;
  // Emptied so that the exact comparison below sees just the lines that closing writes.
  logs().Clear();
  ASSERT_TRUE(sdks().CloseShownAd());
  // Closing then closed, and a fresh interstitial on its way.
  EXPECT_EQ(logs().Lines(), (std::vector<std::string>{"HandleInterstitialClosing event received",
                                                      "HandleInterstitialClosed event received"}));
  EXPECT_FALSE(adMob().interstitialShowed);
  EXPECT_TRUE(shown->destroyed());
  EXPECT_NE(adMob().interstitial, shown);
  EXPECT_EQ(loads(Unit::AdMobInterstitial), 2);
  EXPECT_EQ(sdks().record(Unit::AdMobInterstitial).lastId, "cfg-admob-interstitial");
  RunSeconds(1.5f);
  EXPECT_TRUE(manager().showAdNetwork(AdNetwork::ADMOBINTERSTITIAL));
}

TEST_F(AdMobAdapterTest, TwentyFailedLoadsAreRequestedAgainAndTheTwentyFirstStopsInterstitialsForGood) {
  sdks().control(Unit::AdMobInterstitial).fill = false;
  sdks().control(Unit::AdMobInterstitial).failMessage = "Network Error";
  // At 0.1 s a load, 21 loads need a little over 2 s, well inside the limit of 60 * 10 frames, or
  // 10 s.
  sdks().control(Unit::AdMobInterstitial).loadSeconds = 0.1f;
  adMob().RequestInterstitial("cfg-admob-interstitial");
  ASSERT_TRUE(RunUntil([&] { return adMob().interstitialStopped; }, 60 * 10));
  EXPECT_EQ(adMob().interstitialFailedCounter, 21);
  EXPECT_EQ(loads(Unit::AdMobInterstitial), 21);  // the first load and twenty re-requests
  EXPECT_EQ(logs().Count("HandleInterstitialFailedToLoad event received with message: Network Error"), 21u);
  EXPECT_EQ(logs().Count("AdFailedToLoadEventArgs(Message: Network Error)"), 21u);

  // Three seconds would hold some thirty loads of 0.1 s, so a further request would show up in the
  // count.
  RunSeconds(3.0f);
  EXPECT_EQ(loads(Unit::AdMobInterstitial), 21);
  // Turning fill back on shows that the stop does not depend on the network: the show is still
  // refused, with the same line as for an ad already shown.
  sdks().control(Unit::AdMobInterstitial).fill = true;
  EXPECT_FALSE(adMob().ShowInterstitial());
  EXPECT_EQ(logs().Lines().back(), "Interstitial already showed");
}

TEST_F(AdMobAdapterTest, BannerAndInterstitialRequestsCarryTheColourExtraAndTheRewardedRequestNone) {
  adMob().RequestBanner("cfg-admob-banner", adsdk::admob::AdSize::Banner, adsdk::admob::AdPosition::Bottom);
  adMob().RequestInterstitial("cfg-admob-interstitial");
  // Goes through the manager and passes no id, so the id checked at the end is the one from the
  // configuration.
  manager().RequestRewardBasedVideo();
  const std::map<std::string, std::string> colour{{"color_bg", "9B30FF"}};
  EXPECT_EQ(sdks().record(Unit::AdMobBanner).lastExtras, colour);
  EXPECT_EQ(sdks().record(Unit::AdMobInterstitial).lastExtras, colour);
  EXPECT_TRUE(sdks().record(Unit::AdMobRewarded).lastExtras.empty());
  EXPECT_EQ(sdks().record(Unit::AdMobRewarded).lastId, "cfg-admob-rewarded");
}

TEST_F(AdMobAdapterTest, ABannerThatFailsStaysFailedAndOnlyTheLogSaysSo) {
  sdks().control(Unit::AdMobBanner).fill = false;
  adMob().RequestBanner("cfg-admob-banner", adsdk::admob::AdSize::SmartBanner, adsdk::admob::AdPosition::Top);
  // Long enough for a second attempt to be recorded; the count of 1 shows that a failed banner is
  // not requested again, unlike an interstitial.
  RunSeconds(3.0f);
  EXPECT_EQ(logs().Count("HandleFailedToReceiveAd event received with message: No fill"), 1u);
  EXPECT_EQ(loads(Unit::AdMobBanner), 1);
  EXPECT_FALSE(adMob().bannerView->visible());
}

// The size is a plain int so that values outside the list, such as 5 and -1, can be written into
// the configuration too.
struct BannerCase {
  int size;
  bool requested;
};

class BannerSizeTest : public AdsTest, public testing::WithParamInterface<BannerCase> {};

TEST_P(BannerSizeTest, ABannerIsRequestedOnceAtInitialiseAndASizeOutsideTheListRequestsNone) {
  Configure({Sequence({AdNetwork::EMPTY})},
            {{"admobBanner", true}, {"admobBannerSize", GetParam().size}, {"admobBannerPosition", 1}});
  StartAds();
  // Asking again after the scene has started must not add a load: the start and this call together
  // leave the count at 1 for an accepted size.
  manager().initializeAdmobBanner();
  manager().ShowBanner();
  RunSeconds(1.5f);
  EXPECT_EQ(loads(Unit::AdMobBanner), GetParam().requested ? 1 : 0);
  auto banner = sdks().admob().lastBanner();
  ASSERT_EQ(banner != nullptr, GetParam().requested);
  // For a refused size the test ends here, after ShowBanner has run with no banner to show.
  if (!banner) return;
  EXPECT_EQ(static_cast<int>(banner->size()), GetParam().size);
  EXPECT_EQ(banner->position(), adsdk::admob::AdPosition::Bottom);
  EXPECT_EQ(banner->adUnitId(), "cfg-admob-banner");
  EXPECT_TRUE(logs().Contains("HandleAdLoaded event received."));
  EXPECT_TRUE(banner->visible());
  manager().HideBanner();
  EXPECT_FALSE(banner->visible());
  manager().ShowBanner();
  EXPECT_TRUE(banner->visible());
}

// Sizes 0 and 4 are accepted while their outer neighbours -1 and 5 are refused, which pins both
// ends of the range.
INSTANTIATE_TEST_SUITE_P(Sizes, BannerSizeTest,
                         testing::Values(BannerCase{0, true}, BannerCase{1, true}, BannerCase{4, true},
                                         BannerCase{5, false}, BannerCase{-1, false}));

}  // namespace
