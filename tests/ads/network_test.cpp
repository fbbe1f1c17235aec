#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/adsdk/chartboost.h"
#include "platform/adsdk/orrin_ads.h"
#include "tests/ads/ads_fixture.h"

namespace {

using adstest::AdsTest;
using adstest::Sequence;
using ads::AdNetwork;
using adsdk::Unit;
using adsdk::VideoOutcome;

// One row per rewarded network. The network is what the manager is asked for, while the unit is
// the key to the SDK side's controls; the two must name the same source, or a test would steer one
// and show another.
struct RewardedSource {
  const char* name;
  AdNetwork network;
  Unit unit;
};

const RewardedSource kRewardedSources[] = {
    {"AdMob", AdNetwork::ADMOBREWARDEDVIDEO, Unit::AdMobRewarded},
    {"Chartboost", AdNetwork::CHARTBOOSTREWARDEDVIDEO, Unit::ChartboostRewarded},
    {"OrrinAds", AdNetwork::ORRINADSREWARDEDVIDEO, Unit::OrrinRewarded},
    {"AudienceNetwork", AdNetwork::FACEBOOKREWARDEDVIDEO, Unit::AudienceRewarded},
};

class RewardedVideoTest : public AdsTest, public testing::WithParamInterface<RewardedSource> {
 protected:
  // The manager started, and the source's video loaded: the services that load only once they
  // are started (Chartboost, Orrin Ads) were started by their other source earlier in the run.
  void StartWithVideoReady() {
    Configure({Sequence({GetParam().network})});
    StartAds();
    if (GetParam().unit == Unit::ChartboostRewarded) {
      // The start has to come before the cache request, because Chartboost drops a request made
      // before it was started.
      sdks().chartboost().Initialize("cfg-chartboost-app", "cfg-chartboost-signature-secret");
      sdks().chartboost().CacheRewardedVideo(adsdk::chartboost::kDefaultLocation);
    }
    if (GetParam().unit == Unit::OrrinRewarded) {
      sdks().orrin().Initialize("cfg-orrin-game");
      sdks().orrin().IsReady(ads::kOrrinRewardedPlacement);
    }
    // The 2 s wait leaves 1.5 s for the load itself to be answered.
    RunSeconds(3.5f);  // the Audience Network loads 2 s after the start
  }
};

TEST_P(RewardedVideoTest, ACompletedVideoPaysExactly500OnceWhateverHappensAfterIt) {
  StartWithVideoReady();
  ASSERT_EQ(coins(), 0);
  ASSERT_TRUE(manager().showAdNetwork(GetParam().network));
  ASSERT_TRUE(sdks().adOnScreen());
  // The two waits bracket the end of the video: nothing may be paid after 4.5 s, and the full
  // amount must be there after 5.5 s.
  RunSeconds(4.5f);
  EXPECT_EQ(coins(), 0) << "paid before the video ended";
  RunSeconds(1.0f);
  EXPECT_EQ(coins(), 500);

  // Losing and regaining focus, waiting and closing pay nothing more.
  sdks().SetFocus(false);
  RunSeconds(1.0f);
  sdks().SetFocus(true);
  RunSeconds(6.0f);
  EXPECT_TRUE(sdks().CloseShownAd());
  RunSeconds(1.0f);
  EXPECT_EQ(coins(), 500);
  EXPECT_FALSE(sdks().adOnScreen());
}

// The reward is added to the stored balance the way a win's pay is: held at the top, never
// wrapped round to a negative balance.
TEST_P(RewardedVideoTest, ARewardOnABalanceNearTheTopHoldsAtTheLargestValue) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  StartWithVideoReady();
  runtime().keys().SetInt(game::keys::kGameCurrency, kMax - 100);
  ASSERT_TRUE(manager().showAdNetwork(GetParam().network));
  WatchToTheEnd();
  EXPECT_EQ(coins(), kMax);
}

TEST_P(RewardedVideoTest, TheCountdownRunsOnUnscaledTimeWhileTheGameIsFrozen) {
  StartWithVideoReady();
  // Time is frozen only after the video has loaded, so the test depends on the countdown alone and
  // not on how loading behaves at scale 0.
  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  ASSERT_TRUE(manager().showAdNetwork(GetParam().network));
  WatchToTheEnd();
  EXPECT_EQ(coins(), 500);
}

TEST_P(RewardedVideoTest, AVideoClosedBeforeItsEndPaysNothing) {
  StartWithVideoReady();
  ASSERT_TRUE(manager().showAdNetwork(GetParam().network));
  RunSeconds(2.0f);
  EXPECT_TRUE(sdks().CloseShownAd());
  // Together with the 2 s already watched this runs past the point where the video would have
  // ended, so a countdown that survived the close would show up as coins.
  RunSeconds(6.0f);
  EXPECT_EQ(coins(), 0);
}

TEST_P(RewardedVideoTest, ASkippedOrFailedVideoPaysNothing) {
  for (VideoOutcome outcome : {VideoOutcome::Skip, VideoOutcome::Fail}) {
    // Both outcomes share one test body, so each gets a fresh run; the zero checked at the end
    // then belongs to that outcome alone.
    Restart();
    StartWithVideoReady();
    // Set after the load and before the show: the outcome decides how a video plays, not whether
    // it loads.
    sdks().control(GetParam().unit).outcome = outcome;
    ASSERT_TRUE(manager().showAdNetwork(GetParam().network));
    WatchToTheEnd();
    // The return value is left unchecked, unlike in the tests above. What counts is that no ad
    // remains on screen, whichever step took it down.
    sdks().CloseShownAd();
    RunFrames(2);
    EXPECT_EQ(coins(), 0) << (outcome == VideoOutcome::Skip ? "skipped" : "failed");
    EXPECT_FALSE(sdks().adOnScreen());
  }
}

// The names become the test suffixes, as in
// Networks/RewardedVideoTest.AVideoClosedBeforeItsEndPaysNothing/AdMob. GoogleTest accepts only
// unique suffixes of letters, digits and underscores, so a new row needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(Networks, RewardedVideoTest, testing::ValuesIn(kRewardedSources),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AdsTest, TheAudienceNetworkVideoThatIsNotValidatedPaysNothing) {
  Configure({Sequence({AdNetwork::FACEBOOKREWARDEDVIDEO})});
  StartAds();
  // Here the video plays to its end and only the server's answer is negative, so watching alone
  // does not earn the coins on this network.
  sdks().control(Unit::AudienceRewarded).serverValidates = false;
  RunSeconds(3.5f);
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKREWARDEDVIDEO));
  WatchToTheEnd();
  EXPECT_EQ(coins(), 0);
  EXPECT_TRUE(logs().Contains("Rewarded video ad not validated, or no response from server"));
}

TEST_F(AdsTest, OrrinAdsResultsAreLoggedAsTheyAreSpelled) {
  Configure({Sequence({AdNetwork::ORRINADSREWARDEDVIDEO})});
  StartAds();
  // The results go straight into the callback with no ad shown, so the coins and log lines come
  // from the callback alone. Skipped and Failed leave the balance at 0, then a single Finished
  // takes it to 500.
  manager().AdCallbackhandler(adsdk::orrin::ShowResult::Skipped);
  manager().AdCallbackhandler(adsdk::orrin::ShowResult::Failed);
  EXPECT_EQ(coins(), 0);
  manager().AdCallbackhandler(adsdk::orrin::ShowResult::Finished);
  EXPECT_EQ(coins(), 500);
  // Being the last line also means that nothing is logged after it. These texts are compared
  // letter by letter, so a changed spelling in the manager fails the test.
  EXPECT_EQ(logs().Lines().back(), "Ad Finished. Rewarding player...");
  EXPECT_TRUE(logs().Contains("Ad skipped. Son, I am dissapointed in you"));
  EXPECT_TRUE(logs().Contains("I swear this has never happened to me before"));
}

// Lists the networks whose failed show must itself start a load. Orrin Ads has no row, since its
// start and its readiness follow other rules, tested further down.
struct NotReadyCase {
  const char* name;
  AdNetwork network;
  Unit unit;
};

class NotReadyTest : public AdsTest, public testing::WithParamInterface<NotReadyCase> {};

TEST_P(NotReadyTest, ANotReadyShowReturnsFalseAndStartsALoad) {
  Configure({Sequence({GetParam().network})});
  StartAds();
  for (Unit unit : {Unit::AdMobInterstitial, Unit::AdMobRewarded, Unit::AudienceInterstitial, Unit::AudienceRewarded,
                    Unit::ChartboostInterstitial, Unit::ChartboostRewarded}) {
    // This still reaches the AdMob video requested during the start, because a load is answered by
    // the control as it stands when its delay is over, not when the request is made.
    sdks().control(unit).fill = false;
  }
  RunSeconds(3.5f);
  // Counted just before the show, so loads made by the start or during the wait are not mistaken
  // for the one the show must trigger.
  const int before = loads(GetParam().unit);
  EXPECT_FALSE(manager().showAdNetwork(GetParam().network));
  EXPECT_GT(loads(GetParam().unit), before);
  EXPECT_FALSE(sdks().adOnScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Networks, NotReadyTest,
    testing::Values(NotReadyCase{"AdMobInterstitial", AdNetwork::ADMOBINTERSTITIAL, Unit::AdMobInterstitial},
                    NotReadyCase{"AdMobRewarded", AdNetwork::ADMOBREWARDEDVIDEO, Unit::AdMobRewarded},
                    NotReadyCase{"ChartboostInterstitial", AdNetwork::CHARTBOOST, Unit::ChartboostInterstitial},
                    NotReadyCase{"ChartboostRewarded", AdNetwork::CHARTBOOSTREWARDEDVIDEO, Unit::ChartboostRewarded},
                    NotReadyCase{"AudienceInterstitial", AdNetwork::FACEBOOKINTERSTITIAL, Unit::AudienceInterstitial},
                    NotReadyCase{"AudienceRewarded", AdNetwork::FACEBOOKREWARDEDVIDEO, Unit::AudienceRewarded}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AdsTest, ChartboostStartsOnItsFirstShowAndThenShowsWhatItCached) {
  Configure({Sequence({AdNetwork::CHARTBOOST})});
  StartAds();
  // The first show finds Chartboost not started, so it starts it, asks for an ad and returns
  // false. The ad arrives during the 1.5 s below and the second show uses it.
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::CHARTBOOST));
  EXPECT_EQ(sdks().chartboost().initializeCalls(), 1);
  EXPECT_TRUE(sdks().chartboost().signaturePassed("cfg-chartboost-signature-secret"));
  EXPECT_EQ(logs().Count("Chartboost interstitial not cached."), 1u);
  RunSeconds(1.5f);
  EXPECT_TRUE(manager().showAdNetwork(AdNetwork::CHARTBOOST));
  EXPECT_EQ(logs().Count("Chartboost show interstitial called."), 1u);
  // Still 1: a later show must not start the service again.
  EXPECT_EQ(sdks().chartboost().initializeCalls(), 1);
}

// The sources are asked for directly: no sequence names Orrin Ads, so the manager's start leaves
// the service alone.
TEST_F(AdsTest, TheOrrinAdsRewardedVideoDoesNotStartTheServiceButTheDefaultPlacementDoes) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO})});
  StartAds();
  RunSeconds(2.0f);
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ORRINADSREWARDEDVIDEO));
  RunSeconds(2.0f);
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ORRINADSREWARDEDVIDEO));
  EXPECT_EQ(sdks().orrin().initializeCalls(), 0);

  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ORRINADS));  // starts it; nothing ready yet
  EXPECT_EQ(sdks().orrin().initializeCalls(), 1);
  RunSeconds(1.5f);
  EXPECT_TRUE(manager().showAdNetwork(AdNetwork::ORRINADSREWARDEDVIDEO));
}

TEST_F(AdsTest, OrrinAdsOnADeviceItDoesNotSupportNeverStarts) {
  Configure({Sequence({AdNetwork::ORRINADS})});
  WriteStartScene();
  Start("Start");
  sdks().orrin().SetSupported(false);
  RunFrames(1);  // the manager's start, which would start the service the sequence names
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ORRINADS));
  RunSeconds(2.0f);
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::ORRINADS));
  EXPECT_EQ(sdks().orrin().initializeCalls(), 0);
}

// Only sequence 1 has the default placement, which no screen asks for: the manager's start must
// start the service for the rewarded source of another sequence.
TEST_F(AdsTest, TheManagersStartStartsOrrinAdsWhenASequenceNamesIt) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO}), Sequence({AdNetwork::ORRINADSREWARDEDVIDEO})});
  StartAds();
  EXPECT_EQ(sdks().orrin().initializeCalls(), 1);
  RunSeconds(1.5f);
  EXPECT_TRUE(manager().showAdNetwork(AdNetwork::ORRINADSREWARDEDVIDEO));
}

TEST_F(AdsTest, TheAudienceNetworkRewardedVideoStaysOffWhileItIsNotUsed) {
  // The second argument overrides the manager's own settings for this test.
  Configure({Sequence({AdNetwork::FACEBOOKREWARDEDVIDEO})}, {{"isRewardedUsed", false}});
  StartAds();
  RunSeconds(3.0f);
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::FACEBOOKREWARDEDVIDEO));
  // The waits go past both the 2 s delay after the start and the 5 s delay after a show, so a load
  // on either schedule would be counted below.
  RunSeconds(6.0f);
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::FACEBOOKREWARDEDVIDEO));
  EXPECT_EQ(loads(Unit::AudienceRewarded), 0);
  EXPECT_FALSE(manager().fbRewardedVideo());
  // The interstitial is not affected.
  EXPECT_EQ(loads(Unit::AudienceInterstitial), 1);
}

TEST_F(AdsTest, TheAudienceNetworkLoadsTwoSecondsAfterTheStartAndFiveAfterAShow) {
  Configure({Sequence({AdNetwork::FACEBOOKINTERSTITIAL})});
  StartAds();
  // The checks sit on both sides of the 2 s mark: no load at 1.9 s, one of each kind at 2.1 s. By
  // 3.3 s both have been answered.
  RunSeconds(1.9f);
  EXPECT_EQ(loads(Unit::AudienceInterstitial), 0);
  EXPECT_EQ(loads(Unit::AudienceRewarded), 0);
  RunSeconds(0.2f);
  EXPECT_EQ(loads(Unit::AudienceInterstitial), 1);
  EXPECT_EQ(loads(Unit::AudienceRewarded), 1);
  RunSeconds(1.2f);
  ASSERT_TRUE(manager().interstitialLoaded());
  EXPECT_TRUE(logs().Contains("Interstitial ad loaded."));
  EXPECT_TRUE(logs().Contains("RewardedVideo ad loaded."));

  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKINTERSTITIAL));
  EXPECT_TRUE(logs().Contains("Interstitial ad logged impression."));
  // A shown ad is spent at once, without waiting for its close.
  EXPECT_FALSE(manager().interstitialLoaded());
  // The ad is never closed here, so the 5 s are counted from the show. At 4.9 s there is still one
  // load, at 5.1 s the second.
  RunSeconds(4.9f);
  EXPECT_EQ(loads(Unit::AudienceInterstitial), 1);
  RunSeconds(0.2f);
  EXPECT_EQ(loads(Unit::AudienceInterstitial), 2);
}

TEST_F(AdsTest, AudienceNetworkEventsAreLoggedAsTheyAreSpelled) {
  Configure({Sequence({AdNetwork::FACEBOOKINTERSTITIAL})});
  StartAds();
  // Only the interstitial is refused. The rewarded video loads normally on the manager's own
  // schedule and is used in the second half of the test.
  sdks().control(Unit::AudienceInterstitial).fill = false;
  sdks().control(Unit::AudienceInterstitial).failMessage = "no inventory";
  RunSeconds(3.5f);
  EXPECT_TRUE(logs().Contains("Interstitial ad failed to load with error: no inventory"));

  sdks().control(Unit::AudienceInterstitial).fill = true;
  EXPECT_FALSE(manager().showAdNetwork(AdNetwork::FACEBOOKINTERSTITIAL));  // loads now
  RunSeconds(1.5f);
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKINTERSTITIAL));
  EXPECT_TRUE(sdks().ClickShownAd());
  EXPECT_TRUE(logs().Contains("Interstitial ad clicked."));
  // Tearing the activity down without a close takes a different path from CloseShownAd and has log
  // lines of its own.
  EXPECT_TRUE(sdks().DestroyShownAdActivity());
  EXPECT_TRUE(logs().Contains("Interstitial activity destroyed without being closed first."));
  EXPECT_TRUE(logs().Contains("Game should resume."));

  // A rewarded video torn down without its close pays nothing.
  RunSeconds(1.0f);
  ASSERT_TRUE(manager().rewardedLoaded());
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKREWARDEDVIDEO));
  RunSeconds(1.0f);
  EXPECT_TRUE(sdks().DestroyShownAdActivity());
  EXPECT_TRUE(logs().Contains("Rewarded video activity destroyed without being closed first."));
  EXPECT_TRUE(logs().Contains("Game should resume. User should not get a reward."));
  // Waits out the rest of the video, so a countdown left running after the teardown would be
  // caught paying.
  WatchToTheEnd();
  EXPECT_EQ(coins(), 0);
}

TEST_F(AdsTest, AClosedAudienceNetworkInterstitialIsDisposed) {
  Configure({Sequence({AdNetwork::FACEBOOKINTERSTITIAL})});
  StartAds();
  RunSeconds(3.5f);
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::FACEBOOKINTERSTITIAL));
  // Taken before the close, so that the check below is made on the ad that was shown, whatever the
  // manager holds afterwards.
  auto shown = manager().fbInterstitial();
  EXPECT_TRUE(sdks().CloseShownAd());
  EXPECT_TRUE(logs().Contains("Interstitial ad did close."));
  EXPECT_TRUE(shown->disposed());
  // Closed first, so the activity's end says nothing.
  EXPECT_FALSE(logs().Contains("Interstitial activity destroyed without being closed first."));
}

}  // namespace
