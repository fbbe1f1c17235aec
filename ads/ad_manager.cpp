// The ad manager's life as a singleton, and the sequences.

#include "ads/ad_manager.h"

#include <string>

#include "ads/reward_events.h"
#include "platform/adsdk/ad_sdks.h"
#include "platform/adsdk/chartboost.h"

namespace ads {

// Set by Register and cleared by OnDestroyed. It stays null until a manager is created or Instance
// finds one.
AdManager* AdManager::_instance = nullptr;

AdManager* AdManager::Instance(engine::Runtime& runtime) {
  if (_instance == nullptr) {
    // Registers a manager that sits in a scene but has not registered itself yet, so a caller can
    // reach it early.
    if (AdManager* found = runtime.FindObjectOfType<AdManager>()) found->Register();
  }
  if (_instance != nullptr) _instance->initialize();
  return _instance;
}

void AdManager::Register() {
  _instance = this;
  // Both OnCreated and Register can come first, since Instance may register a manager directly.
  // The check keeps an adapter that already exists.
  if (!adMob) adMob = std::make_unique<AdMob>(runtime());
  // Has to come before initialize, which copies the ids read here. Repeated Register calls do not
  // read the file again.
  ReadConfiguration();
  runtime().DontDestroyOnLoad(object());
}

void AdManager::OnCreated() {
  if (!adMob) adMob = std::make_unique<AdMob>(runtime());
  if (_instance != nullptr && _instance != this) {
    // A copy a later scene brought along: the first manager serves the whole run.
    runtime().Destroy(object());
    return;
  }
  Register();
  initialize();
}

// Copies the configured ids into the working fields the network procedures use, once per manager.
// Later calls only log.
void AdManager::initialize() {
  Log("initialize called...");
  if (initialized) return;
  admobBannerID = aSAdmobBannerID;
  admobInterstitialID = aSAdmobInterstitialID;
  chartboostID = aSChartboostID;
  chartboostSignature = aSChartboostSignature;
  orrinAdsID = aSOrrinAdsID;
  // Stays below the copies: the banner request passes admobBannerID, which would still be empty
  // further up.
  if (admobBanner) initializeAdmobBanner();
  initialized = true;
}

void AdManager::OnStarted() {
  Register();
  initialize();
  Invoke("LoadFbInterstitial", 2);
  Invoke("LoadFbRewardedVideo", 2);
  StartNamedServices();
  adsdk::admob::MobileAds& admob = sdks().admob();
  admob.Initialize(aSAdmobAppID);
  rewardBasedVideo = &admob.rewardBasedVideo();
  RequestRewardBasedVideo();
  engine::Ref<AdManager> self(this);
  rewardedToken = rewardBasedVideo->OnAdRewarded.Subscribe([self](const adsdk::admob::Reward& reward) {
    if (AdManager* manager = self.get()) manager->HandleRewardBasedVideoRewarded(reward);
  });
  closedToken = rewardBasedVideo->OnAdClosed.Subscribe([self] {
    if (AdManager* manager = self.get()) manager->HandleRewardBasedVideoClosed();
  });
}

void AdManager::StartNamedServices() {
  bool chartboost = false;
  bool orrin = false;
  bool orrinRewarded = false;
  for (const AdSequence& sequence : adSequences) {
    std::vector<AdNetwork> sources = sequence.adSequence;
    sources.push_back(sequence.failOver);
    for (AdNetwork source : sources) {
      chartboost = chartboost || source == AdNetwork::CHARTBOOST || source == AdNetwork::CHARTBOOSTREWARDEDVIDEO;
      orrin = orrin || source == AdNetwork::ORRINADS || source == AdNetwork::ORRINADSREWARDEDVIDEO;
      orrinRewarded = orrinRewarded || source == AdNetwork::ORRINADSREWARDEDVIDEO;
    }
  }
  // Chartboost caches both kinds when it starts; Orrin Ads loads a named placement from the
  // first time it is asked about, so the rewarded one is asked about now.
  if (chartboost) initializeChartboost();
  if (orrin) initializeOrrinAds();
  if (orrinRewarded) sdks().orrin().IsReady(kOrrinRewardedPlacement);
}

// Chartboost completions are heard only between enable and disable, while the AdMob subscriptions
// last from OnStarted to OnDestroyed.
void AdManager::OnEnabled() {
  engine::Ref<AdManager> self(this);
  chartboostToken = sdks().chartboost().didCompleteRewardedVideo.Subscribe([self](const std::string& location, int reward) {
    if (AdManager* manager = self.get()) manager->didCompleteRewardedVideo(location, reward);
  });
}

void AdManager::OnDisabled() {
  sdks().chartboost().didCompleteRewardedVideo.Unsubscribe(chartboostToken);
  chartboostToken = 0;
}

void AdManager::OnDestroyed() {
  if (interstitialAd) interstitialAd->Dispose();
  if (rewardedVideoAd) rewardedVideoAd->Dispose();
  // Null when OnStarted never ran, in which case there are no AdMob subscriptions to drop.
  if (rewardBasedVideo) {
    rewardBasedVideo->OnAdRewarded.Unsubscribe(rewardedToken);
    rewardBasedVideo->OnAdClosed.Unsubscribe(closedToken);
    rewardBasedVideo = nullptr;
  }
  adMob.reset();
  // A duplicate being destroyed must not unregister the live manager, hence the comparison.
  if (_instance == this) _instance = nullptr;
}

void AdManager::ShowSequence(int sequenceId) {
  if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return;
  // Recorded before the early returns below, so ShowDefaultFailover refers to this sequence even
  // when nothing is shown.
  currentSeqNum = sequenceId;
  AdSequence& sequence = adSequences[static_cast<size_t>(sequenceId)];
  if (sequence.adSequence.empty()) return;
  const int32_t length = static_cast<int32_t>(sequence.adSequence.size());
  // Keeps the index below valid: adSequences is public, so count may hold something the file
  // reader would have refused.
  if (sequence.count < 0 || sequence.count >= length) sequence.count = 0;
  // Picked before the rotation moves. With sources [4, 6] and count 0 this call tries 4 and leaves
  // count at 1; the next tries 6, and (1 + 1) % 2 brings it back to 0.
  const AdNetwork network = sequence.adSequence[static_cast<size_t>(sequence.count)];
  // The first request of a skip-first sequence shows nothing and leaves it where it is.
  if (sequence.skipFirst && sequence.IsFirst()) return;
  // The rotation moves on whether or not this source has an ad ready.
  sequence.Count((sequence.Count() + 1) % length);
  Log(std::to_string(sequence.Count()));
  Log(NetworkName(network));
  // The fail-over gets one try and its result is ignored. It is skipped when it is the source that
  // just failed.
  if (!showAdNetwork(network) && network != sequence.failOver) showAdNetwork(sequence.failOver);
}

bool AdManager::showAdNetwork(AdNetwork currNetwork) {
  switch (currNetwork) {
    case AdNetwork::ADMOBINTERSTITIAL:
      initializeAdmobInterstitial();
      return adMob->ShowInterstitial();
    case AdNetwork::CHARTBOOST: return ShowChartboostInterstitial();
    case AdNetwork::ORRINADS: return ShowOrrinAds();
    case AdNetwork::FACEBOOKINTERSTITIAL: return ShowFbInterstitial();
    case AdNetwork::ADMOBREWARDEDVIDEO: return ShowAdmobRewardedVideo();
    case AdNetwork::ORRINADSREWARDEDVIDEO: return ShowOrrinRewardedVideo(kOrrinRewardedPlacement);
    case AdNetwork::CHARTBOOSTREWARDEDVIDEO: return ShowChartboostRewardedVideo();
    case AdNetwork::FACEBOOKREWARDEDVIDEO: return ShowFbRewardedVideo();
    case AdNetwork::EMPTY: break;
  }
  // Reporting true here keeps ShowSequence from turning to the fail-over, so an EMPTY slot is a
  // deliberate pause in the rotation.
  return true;
}

void AdManager::ShowDefaultFailover(int current) {
  // The list is empty when the configuration could not be used, and currentSeqNum starts at 0, so
  // even the initial value needs this check.
  if (currentSeqNum < 0 || currentSeqNum >= static_cast<int32_t>(adSequences.size())) return;
  const AdNetwork failOver = adSequences[static_cast<size_t>(currentSeqNum)].failOver;
  if (failOver != static_cast<AdNetwork>(current)) showAdNetwork(failOver);
}

void AdManager::RewardedAdReward() { AnnounceRewardedVideoEnded(runtime(), {true, kRewardedVideoCoins}); }

void AdManager::RewardedVideoUnpaid() { AnnounceRewardedVideoEnded(runtime(), {false, 0}); }

void AdManager::Log(const std::string& line) { runtime().log().Info(line); }

adsdk::AdSdks& AdManager::sdks() { return adsdk::Sdks(runtime()); }

void AdManager::Describe(engine::Describer<AdManager>& d) {
  d.Field("configFile", &AdManager::configFile);
  d.Operation("ShowSequence", &AdManager::ShowSequence);
  d.Operation("ShowDefaultFailover", &AdManager::ShowDefaultFailover);
  d.Operation("RewardedAdReward", &AdManager::RewardedAdReward);
  d.Operation("RequestRewardBasedVideo", &AdManager::RequestRewardBasedVideo);
  d.Operation("LoadFbInterstitial", &AdManager::LoadFbInterstitial);
  d.Operation("LoadFbRewardedVideo", &AdManager::LoadFbRewardedVideo);
  d.Operation("initializeAdmobBanner", &AdManager::initializeAdmobBanner);
  d.Operation("ShowBanner", &AdManager::ShowBanner);
  d.Operation("HideBanner", &AdManager::HideBanner);
}

}  // namespace ads
