/*
 * Checks the simulated ad SDKs on their own, without the ad manager. One AdSdks object belongs to
 * the runtime and holds the settings and records of each unit, the focus state and the one ad that
 * may be on screen. A typical test loads an ad, runs a little over a second until it is ready,
 * shows it, runs past the end of the video and closes it. Events are counted by lambdas, so a
 * missing or repeated callback appears as a wrong count.
 */
#include <gtest/gtest.h>

#include "platform/adsdk/ad_sdks.h"
#include "platform/adsdk/admob.h"
#include "platform/adsdk/audience_network.h"
#include "platform/adsdk/chartboost.h"
#include "platform/adsdk/orrin_ads.h"
#include "platform/adsdk/test_panel.h"
#include "platform/engine/ui/widgets.h"
#include "tests/support/engine_fixture.h"

namespace {

using adsdk::Unit;
using adsdk::VideoOutcome;

class AdSdksTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // Registered ahead of the base set-up and the scene start, so the ad components are known
    // before anything is loaded.
    adsdk::RegisterAdSdkComponents();
    EngineTest::SetUp();
    // The Marker object is also what the Audience Network ads below register with.
    WriteScene("Menu", R"({"objects": [{"name": "Marker"}]})");
    Start("Menu");
  }
  adsdk::AdSdks& sdks() { return adsdk::Sdks(runtime()); }
  // Turns seconds into frames at 60 per second. Adding 0.5 before the cast rounds to the nearest
  // frame instead of cutting off: 1.1 s gives 66.5 and so 66 frames.
  void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

TEST_F(AdSdksTest, ALoadIsAnsweredAfterItsDelayByTheTestControl) {
  struct Case {
    bool fill;
    float delay;
    const char* id;
    bool loaded;
    const char* message;
  };
  // The last case has fill switched on and still fails, because an empty id is refused whatever
  // the control says. Its refusal takes the full delay, like the other answers.
  for (const Case& c : {Case{true, 1.0f, "unit", true, ""}, Case{false, 0.5f, "unit", false, "No fill"},
                        Case{true, 2.0f, "", false, "Invalid ad unit id"}}) {
    Restart();
    Start("Menu");
    sdks().control(Unit::AdMobInterstitial).fill = c.fill;
    sdks().control(Unit::AdMobInterstitial).loadSeconds = c.delay;
    auto ad = sdks().admob().CreateInterstitial(c.id);
    int loaded = 0;
    std::string failed;
    ad->OnAdLoaded.Subscribe([&] { ++loaded; });
    ad->OnAdFailedToLoad.Subscribe([&](const adsdk::admob::AdFailedToLoadEventArgs& args) { failed = args.Message; });
    ad->LoadAd(adsdk::admob::AdRequest::Builder().Build());
    // Stops 0.1 s short of the delay, where neither event may have fired, then goes 0.1 s past it.
    // For the 0.5 s case that is 0.4 s and 0.6 s.
    RunSeconds(c.delay - 0.1f);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(failed.empty());
    RunSeconds(0.2f);
    EXPECT_EQ(loaded, c.loaded ? 1 : 0) << c.id << c.fill;
    EXPECT_EQ(ad->IsLoaded(), c.loaded);
    EXPECT_EQ(failed, c.message);
  }
}

TEST_F(AdSdksTest, AShownRewardedVideoIsAFullScreenPanelWithACloseControlAndACountdown) {
  auto& video = sdks().admob().rewardBasedVideo();
  int rewards = 0, closes = 0;
  video.OnAdRewarded.Subscribe([&](const adsdk::admob::Reward&) { ++rewards; });
  video.OnAdClosed.Subscribe([&] { ++closes; });
  video.LoadAd(adsdk::admob::AdRequest::Builder().Build(), "rewarded-unit");
  RunSeconds(1.1f);
  ASSERT_TRUE(video.IsLoaded());
  video.Show();
  // Showing uses up the loaded video at once, so another load is needed before the next show.
  EXPECT_FALSE(video.IsLoaded());
  RunFrames(2);
  ASSERT_TRUE(runtime().Find("AdTestPanel/CloseButton"));
  EXPECT_EQ(engine::ui::Text(runtime(), "AdTestPanel/Countdown"), "Reward in 5");
  RunSeconds(3.0f);
  // Two frames and 3 s into a 5 s video just under 2 s remain, which the label gives as 2. The
  // next 2.5 s go past the end.
  EXPECT_EQ(engine::ui::Text(runtime(), "AdTestPanel/Countdown"), "Reward in 2");
  RunSeconds(2.5f);
  EXPECT_EQ(engine::ui::Text(runtime(), "AdTestPanel/Countdown"), "Reward earned");
  EXPECT_EQ(rewards, 1);
  // The end of the video pays the reward but leaves the panel open; closing is a separate step
  // taken by the viewer.
  EXPECT_EQ(closes, 0);
  // The panel's own control closes it, as a viewer's tap would.
  EXPECT_TRUE(engine::ui::Press(runtime(), "AdTestPanel/CloseButton"));
  RunFrames(1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(runtime().Find("AdTestPanel"));
  EXPECT_FALSE(sdks().adOnScreen());
}

TEST_F(AdSdksTest, ThePanelOutlivesASceneLoadAndTheCountdownIgnoresTheTimeScale) {
  WriteScene("Other", R"({"objects": [{"name": "Marker"}]})");
  auto& video = sdks().admob().rewardBasedVideo();
  int rewards = 0;
  video.OnAdRewarded.Subscribe([&](const adsdk::admob::Reward&) { ++rewards; });
  sdks().control(Unit::AdMobRewarded).videoSeconds = 2;
  video.LoadAd(adsdk::admob::AdRequest::Builder().Build(), "rewarded-unit");
  RunSeconds(1.1f);
  // Stopped after the load and before the show, so the whole countdown runs at scale 0.
  runtime().clock().SetTimeScale(0);
  video.Show();
  ASSERT_TRUE(runtime().LoadScene("Other"));
  RunSeconds(1.0f);
  EXPECT_TRUE(sdks().adOnScreen());
  // One of the 2 seconds has gone, so the countdown went on across the scene load instead of
  // starting again or stopping.
  EXPECT_GT(sdks().secondsLeft(), 0.9f);
  RunSeconds(1.1f);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdSdksTest, AnUnfocusedWindowStopsTheCountdownAndTheLoads) {
  auto& video = sdks().admob().rewardBasedVideo();
  int rewards = 0;
  video.OnAdRewarded.Subscribe([&](const adsdk::admob::Reward&) { ++rewards; });
  video.LoadAd(adsdk::admob::AdRequest::Builder().Build(), "rewarded-unit");
  sdks().SetFocus(false);
  // Well over the load time, yet the video is not loaded; the same request is answered once 1.1 s
  // have passed with focus.
  RunSeconds(3.0f);
  EXPECT_FALSE(video.IsLoaded());
  sdks().SetFocus(true);
  RunSeconds(1.1f);
  ASSERT_TRUE(video.IsLoaded());
  video.Show();
  RunSeconds(3.0f);
  sdks().SetFocus(false);
  RunSeconds(10.0f);
  EXPECT_EQ(rewards, 0);
  sdks().SetFocus(true);
  // Only focused time counts: 3 s before and 2.5 s after make 5.5 s of a 5 s video, while the 10 s
  // in between add nothing.
  RunSeconds(2.5f);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdSdksTest, OnlyOneAdIsOnScreenAtATime) {
  auto first = sdks().admob().CreateInterstitial("a");
  auto second = sdks().admob().CreateInterstitial("b");
  first->LoadAd(adsdk::admob::AdRequest::Builder().Build());
  second->LoadAd(adsdk::admob::AdRequest::Builder().Build());
  RunSeconds(1.1f);
  first->Show();
  // Ignored while the first ad is up: no show is recorded and the second ad stays loaded, so it
  // can still be shown after the close.
  second->Show();
  EXPECT_EQ(sdks().record(Unit::AdMobInterstitial).shows, 1);
  EXPECT_TRUE(second->IsLoaded());
  EXPECT_TRUE(sdks().CloseShownAd());
  RunFrames(1);
  second->Show();
  EXPECT_EQ(sdks().record(Unit::AdMobInterstitial).shows, 2);
}

TEST_F(AdSdksTest, ADestroyedInterstitialHearsNothingMore) {
  auto ad = sdks().admob().CreateInterstitial("a");
  int events = 0;
  ad->OnAdLoaded.Subscribe([&] { ++events; });
  ad->OnAdClosed.Subscribe([&] { ++events; });
  ad->LoadAd(adsdk::admob::AdRequest::Builder().Build());
  // Destroyed while its load is still pending, so the answer that falls due during the wait must
  // reach no one.
  ad->Destroy();
  RunSeconds(1.5f);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(AdSdksTest, AudienceNetworkValidatesARewardOnlyForAVideoThatPlayedToItsEnd) {
  struct Case {
    VideoOutcome outcome;
    bool validates;
    int succeeded;
    int refused;
  };
  // A completed video asks the server, which accepts or refuses it. A skipped one reports neither
  // success nor failure, and a failed one reports failure even though the server would have
  // accepted.
  for (const Case& c : {Case{VideoOutcome::Complete, true, 1, 0}, Case{VideoOutcome::Complete, false, 0, 1},
                        Case{VideoOutcome::Skip, true, 0, 0}, Case{VideoOutcome::Fail, true, 0, 1}}) {
    Restart();
    Start("Menu");
    sdks().control(Unit::AudienceRewarded).outcome = c.outcome;
    sdks().control(Unit::AudienceRewarded).serverValidates = c.validates;
    auto ad = std::make_shared<adsdk::audience::RewardedVideoAd>(sdks(), "placement");
    ad->Register(*runtime().Find("Marker"));
    int loaded = 0, succeeded = 0, refused = 0, closed = 0, impressions = 0;
    ad->RewardedVideoAdDidLoad = [&] { ++loaded; };
    ad->RewardedVideoAdDidSucceed = [&] { ++succeeded; };
    ad->RewardedVideoAdDidFail = [&] { ++refused; };
    ad->RewardedVideoAdDidClose = [&] { ++closed; };
    ad->RewardedVideoAdWillLogImpression = [&] { ++impressions; };
    ad->LoadAd();
    RunSeconds(1.1f);
    ASSERT_EQ(loaded, 1);
    ASSERT_TRUE(ad->Show());
    RunSeconds(5.5f);
    // Not checked, because an outcome may already have ended the ad; the close count below must be
    // 1 in either case.
    sdks().CloseShownAd();
    RunFrames(1);
    EXPECT_EQ(succeeded, c.succeeded);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(impressions, 1);
  }
}

TEST_F(AdSdksTest, AnAudienceNetworkAdFollowsTheObjectItIsRegisteredWith) {
  auto ad = std::make_shared<adsdk::audience::InterstitialAd>(sdks(), "placement");
  ad->Register(*runtime().Find("Marker"));
  int loaded = 0;
  ad->InterstitialAdDidLoad = [&] { ++loaded; };
  ad->LoadAd();
  // The object goes while the load is still pending, and its ad goes quiet with it: the load
  // callback never runs although the wait is long enough.
  runtime().Destroy(*runtime().Find("Marker"));
  RunSeconds(1.5f);
  EXPECT_EQ(loaded, 0);
}

TEST_F(AdSdksTest, OrrinAdsReportsOneResultPerShow) {
  auto& orrin = sdks().orrin();
  EXPECT_FALSE(orrin.IsReady("rewardedVideo"));
  // Waiting does not help before Initialize: the service loads nothing until it is started.
  RunSeconds(2.0f);
  EXPECT_FALSE(orrin.IsReady("rewardedVideo")) << "ready without being initialised";
  orrin.Initialize("game");
  RunSeconds(1.1f);
  ASSERT_TRUE(orrin.IsReady());
  ASSERT_TRUE(orrin.IsReady("rewardedVideo"));

  std::vector<adsdk::orrin::ShowResult> results;
  adsdk::orrin::ShowOptions options;
  options.resultCallback = [&](adsdk::orrin::ShowResult r) { results.push_back(r); };
  orrin.Show("rewardedVideo", options);
  EXPECT_FALSE(orrin.IsReady("rewardedVideo"));
  RunSeconds(5.5f);
  sdks().CloseShownAd();
  RunFrames(1);
  // Closing after the end adds no second result; the Finished given at the end of the video stands
  // alone.
  EXPECT_EQ(results, (std::vector<adsdk::orrin::ShowResult>{adsdk::orrin::ShowResult::Finished}));
  // Loaded again after the show.
  EXPECT_TRUE(orrin.IsReady("rewardedVideo"));
  orrin.Show("rewardedVideo", options);
  // Closed 1 s in, well before the end, so this show reports Skipped, bringing the total to one
  // result for each of the two shows.
  RunSeconds(1.0f);
  sdks().CloseShownAd();
  RunFrames(1);
  EXPECT_EQ(results.back(), adsdk::orrin::ShowResult::Skipped);
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(AdSdksTest, ChartboostCachesOnlyOnceStartedWithItsIdAndSignature) {
  auto& chartboost = sdks().chartboost();
  int completed = 0;
  chartboost.didCompleteRewardedVideo.Subscribe([&](const std::string&, int) { ++completed; });
  chartboost.CacheRewardedVideo(adsdk::chartboost::kDefaultLocation);
  // Long enough for a load, so the request made before the start was dropped and not kept for
  // later. It has to be made again after Initialize.
  RunSeconds(1.5f);
  EXPECT_FALSE(chartboost.HasRewardedVideo(adsdk::chartboost::kDefaultLocation));
  chartboost.Initialize("app", "signature");
  chartboost.CacheRewardedVideo(adsdk::chartboost::kDefaultLocation);
  RunSeconds(1.1f);
  ASSERT_TRUE(chartboost.HasRewardedVideo(adsdk::chartboost::kDefaultLocation));
  // Each kind of ad is cached separately: caching a rewarded video at a location does not provide
  // an interstitial there.
  EXPECT_FALSE(chartboost.HasInterstitial(adsdk::chartboost::kDefaultLocation));
  chartboost.ShowRewardedVideo(adsdk::chartboost::kDefaultLocation);
  EXPECT_FALSE(chartboost.HasRewardedVideo(adsdk::chartboost::kDefaultLocation));
  RunSeconds(5.5f);
  EXPECT_EQ(completed, 1);
}

}  // namespace
