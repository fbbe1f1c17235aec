/*
 * Checks that the ad manager stays a single object across scene loads, and that its start has its
 * effects once. Instance() is looked up through the runtime, and a second manager brought in by a
 * scene must vanish without leaving a load, a schedule or an event listener behind. The tests
 * measure this by counting log lines, loads and subscribers, so a stray extra access or start
 * shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "platform/adsdk/admob.h"
#include "platform/adsdk/chartboost.h"
#include "tests/ads/ads_fixture.h"

namespace {

using adstest::AdsTest;
using adstest::Sequence;
using ads::AdNetwork;
using adsdk::Unit;

TEST_F(AdsTest, InstanceIsNoneBeforeAnySceneHoldsAManager) {
  WriteScene("Empty", R"({"objects": [{"name": "Nothing"}]})");
  Start("Empty");
  EXPECT_EQ(ads::AdManager::Instance(runtime()), nullptr);
  EXPECT_FALSE(logs().Contains("initialize called..."));
}

TEST_F(AdsTest, EveryInstanceAccessRunsInitialiseWhichLogs) {
  Configure({Sequence({AdNetwork::EMPTY})});
  StartAds();
  // Starting has already logged this line, so the three accesses are measured against a baseline.
  // Another Instance() call before the comparison would add a line and break the exact count.
  const size_t before = logs().Count("initialize called...");
  for (int access = 0; access < 3; ++access) ads::AdManager::Instance(runtime());
  EXPECT_EQ(logs().Count("initialize called..."), before + 3);
  EXPECT_TRUE(manager().isInitialized());
}

TEST_F(AdsTest, ADuplicateDestroysItselfWithoutRegisteringSchedulingOrSubscribing) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO})});
  StartAds();
  ads::AdManager* first = &manager();
  // The second scene holds its own manager with the same configuration file, as happens when a
  // scene containing the manager is loaded again.
  WriteScene("Next", R"({"objects": [{"name": "AdManager", "components": [{"type": "AdManager", "configFile": ")" +
                         std::string(adstest::kConfigFile) + R"("}]}]})");
  ASSERT_TRUE(runtime().LoadScene("Next"));
  RunFrames(2);
  EXPECT_EQ(runtime().activeSceneName(), "Next");
  EXPECT_EQ(runtime().FindObjectsOfType<ads::AdManager>().size(), 1u);
  // The same address as before: the first manager survived the scene change, and the new one was
  // the one to go.
  EXPECT_EQ(ads::AdManager::Instance(runtime()), first);

  // Runs past the 2 s after which a manager loads the Audience Network, so a schedule left by the
  // duplicate would double the loads.
  RunSeconds(3.0f);
  // One manager's start: one Audience Network load each, one AdMob rewarded request, one
  // listener on each SDK event.
  EXPECT_EQ(loads(Unit::AudienceInterstitial), 1);
  EXPECT_EQ(loads(Unit::AudienceRewarded), 1);
  EXPECT_EQ(loads(Unit::AdMobRewarded), 1);
  EXPECT_EQ(sdks().admob().rewardBasedVideo().OnAdRewarded.subscribers(), 1u);
  EXPECT_EQ(sdks().admob().rewardBasedVideo().OnAdClosed.subscribers(), 1u);
  EXPECT_EQ(sdks().chartboost().didCompleteRewardedVideo.subscribers(), 1u);

  // The first one still pays, once.
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::ADMOBREWARDEDVIDEO));
  WatchToTheEnd();
  EXPECT_EQ(coins(), 500);
}

TEST_F(AdsTest, TheManagersStartRequestsTheAdMobVideoAndStartsTheSdkWithTheAppId) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO})});
  StartAds();
  EXPECT_TRUE(sdks().admob().initialized());
  EXPECT_EQ(sdks().admob().appId(), "cfg-admob-app");
  // No time has passed since the start, so the request is part of the start itself.
  EXPECT_EQ(loads(Unit::AdMobRewarded), 1);
  // The next AdMob video is requested as soon as one closes.
  RunSeconds(1.5f);
  ASSERT_TRUE(manager().showAdNetwork(AdNetwork::ADMOBREWARDEDVIDEO));
  WatchToTheEnd();
  sdks().CloseShownAd();
  // Counted directly after the close with no frame in between, so the new request is made while
  // the close is being handled.
  EXPECT_EQ(loads(Unit::AdMobRewarded), 2);
}

TEST_F(AdsTest, ChartboostRewardsReachOnlyAnEnabledManager) {
  Configure({Sequence({AdNetwork::CHARTBOOSTREWARDEDVIDEO})});
  StartAds();
  manager().SetEnabled(false);
  // The event is fired directly, without an ad, to show that a disabled manager does not react to
  // it.
  sdks().chartboost().didCompleteRewardedVideo.Fire(adsdk::chartboost::kDefaultLocation, 3);
  EXPECT_EQ(coins(), 0);
  manager().SetEnabled(true);
  // Location and amount are deliberately different from a normal reward. The payment is still 500,
  // so neither value affects it.
  sdks().chartboost().didCompleteRewardedVideo.Fire("elsewhere", 99999);
  EXPECT_EQ(coins(), 500);
}

}  // namespace
