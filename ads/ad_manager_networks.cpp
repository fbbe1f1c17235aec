// The ad manager's procedures per network, their SDK callbacks, and the banner.

#include <string>

#include "ads/ad_manager.h"
#include "platform/adsdk/ad_sdks.h"
#include "platform/adsdk/chartboost.h"

namespace ads {

using adsdk::chartboost::kDefaultLocation;

// ---- AdMob ----

void AdManager::initializeAdmobInterstitial() {
  if (initAdmobInterstitial) return;
  // The flag is set on the first attempt, whatever becomes of the request. The id comes from
  // initialize, which must have run.
  initAdmobInterstitial = true;
  adMob->RequestInterstitial(admobInterstitialID);
}

bool AdManager::ShowAdmobRewardedVideo() {
  // OnStarted keeps the SDK's object; before that it is fetched from the SDK directly.
  adsdk::admob::RewardBasedVideoAd& video = rewardBasedVideo ? *rewardBasedVideo : sdks().admob().rewardBasedVideo();
  if (video.IsLoaded()) {
    // Cleared before Show, so an event raised while showing already finds the video waiting for
    // its answer.
    admobVideoAnswered = false;
    video.Show();
    return true;
  }
  // Nothing is ready, so a load is started for a later call, and false lets ShowSequence try its
  // fail-over.
  RequestRewardBasedVideo();
  return false;
}

void AdManager::RequestRewardBasedVideo() {
  adsdk::admob::RewardBasedVideoAd& video = rewardBasedVideo ? *rewardBasedVideo : sdks().admob().rewardBasedVideo();
  // The rewarded request carries no extras.
  video.LoadAd(adsdk::admob::AdRequest::Builder().Build(), aSAdmobRewardedID);
}

void AdManager::HandleRewardBasedVideoRewarded(const adsdk::admob::Reward&) {
  // Marks the video as answered, so the close event that follows does not announce an unpaid end
  // as well. A paid video thus reports 500 coins, and one closed early reports 0.
  admobVideoAnswered = true;
  RewardedAdReward();
}

void AdManager::HandleRewardBasedVideoClosed() {
  // Closed before it paid: skipped or failed.
  if (!admobVideoAnswered) {
    admobVideoAnswered = true;
    RewardedVideoUnpaid();
  }
  // Loads the next video after every close, paid or not.
  RequestRewardBasedVideo();
}

void AdManager::initializeAdmobBanner() {
  if (initAdmobBanner) return;
  // Set ahead of the size check, so an unusable size is not looked at again.
  initAdmobBanner = true;
  const auto size = static_cast<int32_t>(admobBannerSize);
  // A size outside the list requests nothing but still counts as done.
  if (size < 0 || size > static_cast<int32_t>(BannerSize::SmartBanner)) return;
  // The cast relies on AdSize numbering its sizes as BannerSize does: 4 is passed on as the smart
  // banner, while 5 has already returned above.
  adMob->RequestBanner(admobBannerID, static_cast<adsdk::admob::AdSize>(size), admobBannerPosition);
}

void AdManager::ShowBanner() {
  if (!admobBanner || !adMob || !adMob->bannerView) return;
  initializeAdmobBanner();
  adMob->bannerView->Show();
}

void AdManager::HideBanner() {
  if (adMob && adMob->bannerView) adMob->bannerView->Hide();
}

// ---- Chartboost ----

void AdManager::initializeChartboost() {
  adsdk::chartboost::Chartboost& chartboost = sdks().chartboost();
  // Chartboost starts with the first request for one of its sources, not with the manager. Both
  // kinds of ad are cached straight away for later requests.
  if (chartboost.IsInitialized()) return;
  chartboost.Initialize(chartboostID, aSChartboostSignature);
  chartboost.CacheInterstitial(kDefaultLocation);
  chartboost.CacheRewardedVideo(kDefaultLocation);
  // The app id only: the signature is a credential.
  Log("Chartboost initialized with app id " + chartboostID);
}

bool AdManager::ShowChartboostInterstitial() {
  initializeChartboost();
  adsdk::chartboost::Chartboost& chartboost = sdks().chartboost();
  if (chartboost.HasInterstitial(kDefaultLocation)) {
    chartboost.ShowInterstitial(kDefaultLocation);
    // The next one, so the rotation's next turn finds it ready (the SDK caches one show at a time).
    chartboost.CacheInterstitial(kDefaultLocation);
    Log("Chartboost show interstitial called.");
    return true;
  }
  chartboost.CacheInterstitial(kDefaultLocation);
  Log("Chartboost interstitial not cached.");
  return false;
}

bool AdManager::ShowChartboostRewardedVideo() {
  initializeChartboost();
  adsdk::chartboost::Chartboost& chartboost = sdks().chartboost();
  if (chartboost.HasRewardedVideo(kDefaultLocation)) {
    chartboost.ShowRewardedVideo(kDefaultLocation);
    chartboost.CacheRewardedVideo(kDefaultLocation);
    Log("Chartboost show interstitial called.");
    return true;
  }
  chartboost.CacheRewardedVideo(kDefaultLocation);
  Log("Chartboost interstitial not cached.");
  return false;
}

void AdManager::didCompleteRewardedVideo(const std::string&, int) {
  // Whatever location and amount the network reports, the reward is the game's own.
  RewardedAdReward();
}

// ---- Orrin Ads ----

void AdManager::initializeOrrinAds() {
  adsdk::orrin::OrrinAds& orrin = sdks().orrin();
  if (orrin.isSupported() && !orrin.isInitialized()) orrin.Initialize(orrinAdsID);
}

// Shows the default placement without a result callback, so this source neither pays nor announces
// anything.
bool AdManager::ShowOrrinAds() {
  initializeOrrinAds();
  adsdk::orrin::OrrinAds& orrin = sdks().orrin();
  if (orrin.isSupported() && orrin.IsReady()) {
    orrin.Show();
    return true;
  }
  return false;
}

bool AdManager::ShowOrrinRewardedVideo(const std::string& zone) {
  // This one does not start the service: it shows only once the default source has.
  adsdk::orrin::OrrinAds& orrin = sdks().orrin();
  // The result arrives when the video ends, by which time the manager may be gone; the Ref then
  // gives null and the result is dropped.
  engine::Ref<AdManager> self(this);
  adsdk::orrin::ShowOptions options;
  options.resultCallback = [self](adsdk::orrin::ShowResult result) {
    if (AdManager* manager = self.get()) manager->AdCallbackhandler(result);
  };
  if (orrin.IsReady(zone)) {
    orrin.Show(zone, std::move(options));
    return true;
  }
  return false;
}

void AdManager::AdCallbackhandler(adsdk::orrin::ShowResult result) {
  switch (result) {
    case adsdk::orrin::ShowResult::Finished:
      // Finished returns here, past the unpaid announcement at the end that the other results
      // reach.
      RewardedAdReward();
      Log("Ad Finished. Rewarding player...");
      return;
    case adsdk::orrin::ShowResult::Skipped:
      Log("Ad skipped. Son, I am dissapointed in you");
      break;
    case adsdk::orrin::ShowResult::Failed:
      Log("I swear this has never happened to me before");
      break;
  }
  // Skipped, failed and any value outside the enumeration end up here, announced as unpaid with 0
  // coins.
  RewardedVideoUnpaid();
}

// ---- Audience Network ----

void AdManager::LoadFbInterstitial() {
  // The previous object is dropped.
  interstitialAd = std::make_shared<adsdk::audience::InterstitialAd>(sdks(), FbInterstitialID);
  interstitialAd->Register(object());
  // Attached before LoadAd, so no load result can arrive without a handler.
  AttachInterstitialCallbacks(*interstitialAd);
  interstitialAd->LoadAd();
}

bool AdManager::ShowFbInterstitial() {
  if (isLoaded && interstitialAd) {
    isLoaded = false;
    if (interstitialAd->Show()) {
      Invoke("LoadFbInterstitial", 5);
      return true;
    }
    // The SDK refused it: not shown, so the fail-over gets its turn.
    if (interstitialAd->IsValid()) {
      isLoaded = true;
      return false;
    }
  }
  LoadFbInterstitial();
  return false;
}

void AdManager::LoadFbRewardedVideo() {
  // This check also stops the delayed load from OnStarted, so with the setting off no rewarded ad
  // object is created.
  if (!isRewardedUsed) return;
  rewardedVideoAd = std::make_shared<adsdk::audience::RewardedVideoAd>(sdks(), FbRewardedID);
  rewardedVideoAd->Register(object());
  AttachRewardedCallbacks(*rewardedVideoAd);
  rewardedVideoAd->LoadAd();
}

bool AdManager::ShowFbRewardedVideo() {
  if (isLoadedRewarded && isRewardedUsed && rewardedVideoAd) {
    isLoadedRewarded = false;
    if (rewardedVideoAd->Show()) {
      fbVideoAnswered = false;
      Invoke("LoadFbRewardedVideo", 5);
      return true;
    }
    // The SDK refused it: not shown, so the fail-over gets its turn.
    if (rewardedVideoAd->IsValid()) {
      isLoadedRewarded = true;
      return false;
    }
  }
  LoadFbRewardedVideo();
  return false;
}

void AdManager::AttachInterstitialCallbacks(adsdk::audience::InterstitialAd& ad) {
  // The ad lives only while the manager's object does (it is registered with it).
  ad.InterstitialAdDidLoad = [this] {
    Log("Interstitial ad loaded.");
    isLoaded = true;
    didClose = false;
  };
  ad.InterstitialAdDidFailWithError = [this](const std::string& error) {
    Log("Interstitial ad failed to load with error: " + error);
  };
  ad.InterstitialAdWillLogImpression = [this] { Log("Interstitial ad logged impression."); };
  ad.InterstitialAdDidClick = [this] { Log("Interstitial ad clicked."); };
  // The ad that closes is the one that was shown: by now the manager may hold its replacement
  // (it loads 5 s after a show), which must stay loaded for the next request.
  ad.InterstitialAdDidClose = [this, shown = &ad] {
    Log("Interstitial ad did close.");
    didClose = true;
    shown->Dispose();
  };
  ad.InterstitialAdActivityDestroyed = [this] {
    if (!didClose) {
      Log("Interstitial activity destroyed without being closed first.");
      Log("Game should resume.");
    }
  };
}

void AdManager::AttachRewardedCallbacks(adsdk::audience::RewardedVideoAd& ad) {
  ad.RewardedVideoAdDidLoad = [this] {
    Log("RewardedVideo ad loaded.");
    isLoadedRewarded = true;
    didCloseRewarded = false;
  };
  ad.RewardedVideoAdDidFailWithError = [this](const std::string& error) {
    Log("RewardedVideo ad failed to load with error: " + error);
    isLoadedRewarded = false;
  };
  ad.RewardedVideoAdWillLogImpression = [this] { Log("RewardedVideo ad logged impression."); };
  ad.RewardedVideoAdDidClick = [this] { Log("RewardedVideo ad clicked."); };
  ad.RewardedVideoAdDidSucceed = [this] {
    Log("Rewarded video ad validated by server");
    fbVideoAnswered = true;
    RewardedAdReward();
  };
  ad.RewardedVideoAdDidFail = [this] {
    Log("Rewarded video ad not validated, or no response from server");
    fbVideoAnswered = true;
    RewardedVideoUnpaid();
  };
  // As with the interstitial: dispose the video that closed, never its replacement.
  ad.RewardedVideoAdDidClose = [this, shown = &ad] {
    Log("Rewarded video ad did close.");
    didCloseRewarded = true;
    shown->Dispose();
    // Closed before the server answered: skipped.
    if (!fbVideoAnswered) {
      fbVideoAnswered = true;
      RewardedVideoUnpaid();
    }
  };
  ad.RewardedVideoAdActivityDestroyed = [this] {
    if (!didCloseRewarded) {
      Log("Rewarded video activity destroyed without being closed first.");
      Log("Game should resume. User should not get a reward.");
      if (!fbVideoAnswered) {
        fbVideoAnswered = true;
        RewardedVideoUnpaid();
      }
    }
  };
}

}  // namespace ads
