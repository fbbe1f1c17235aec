#pragma once
// The one ad service of the game: a persistent scene component reached through Instance().
// Screens ask it for the next ad of a configured sequence (ShowSequence); each sequence rotates
// through its sources and tries its fail-over network once when the chosen one has nothing
// ready. Whichever network completes a rewarded video, the reward is the same 500 coins,
// announced as a rewarded video that ended paid (reward_events.h), which the game books.
//
// The first manager to come alive registers itself and keeps its object across scene loads;
// later copies destroy themselves as they are created, before they register, schedule loads or
// subscribe to anything.
//
// Its configuration (sequences, ids, banner, isRewardedUsed) comes from the per-build file the
// scene names in `configFile`, relative to the content folder. A missing or damaged file is
// one log line naming the file and the field; the manager then runs without sequences or ids,
// so no ad ever fills. No id is ever written to the log but the Chartboost app id, in the one
// line that says Chartboost started; never the Chartboost signature.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "ads/ad_sequence.h"
#include "ads/admob_adapter.h"
#include "platform/adsdk/admob.h"
#include "platform/adsdk/audience_network.h"
#include "platform/adsdk/orrin_ads.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace ads {

// The reward of every completed rewarded video, whichever network played it.
inline constexpr int32_t kRewardedVideoCoins = 500;
// The Orrin Ads placement of the rewarded video source.
inline constexpr char kOrrinRewardedPlacement[] = "rewardedVideo";

class AdManager : public engine::Component {
 public:
  // ---- Scene setting ----
  std::string configFile;  // the ad configuration, relative to the content folder

  // ---- Configuration, from configFile ----
  std::vector<AdSequence> adSequences;
  bool admobBanner = false;  // request an AdMob banner when the manager initialises
  BannerSize admobBannerSize = BannerSize::SmartBanner;
  adsdk::admob::AdPosition admobBannerPosition = adsdk::admob::AdPosition::Top;
  std::string aSAdmobAppID;
  std::string aSAdmobBannerID;
  std::string aSAdmobInterstitialID;
  std::string aSAdmobRewardedID;
  std::string aSChartboostID;
  std::string aSChartboostSignature;  // a credential: never logged, never shown
  std::string aSOrrinAdsID;
  std::string FbInterstitialID;
  std::string FbRewardedID;
  bool isRewardedUsed = false;  // while false the Audience Network rewarded video never loads or shows

  // The registered manager, searched for in the loaded scenes when none is; runs its initialize
  // (which logs) on every access. None when no scene holds a manager.
  static AdManager* Instance(engine::Runtime& runtime);

  // Shows the next ad of sequence sequenceId; an index out of range is ignored.
  void ShowSequence(int sequenceId);
  // Tries one source: true when it showed, or for EMPTY (and any value outside the list).
  bool showAdNetwork(AdNetwork currNetwork);
  // Shows the current sequence's fail-over network unless it is `current`.
  void ShowDefaultFailover(int current);
  void RewardedAdReward();
  void RequestRewardBasedVideo();
  void LoadFbInterstitial();
  void LoadFbRewardedVideo();
  void initializeAdmobBanner();
  void ShowBanner();
  void HideBanner();

  // SDK events.
  void HandleRewardBasedVideoRewarded(const adsdk::admob::Reward& reward);
  void HandleRewardBasedVideoClosed();
  void didCompleteRewardedVideo(const std::string& location, int reward);
  void AdCallbackhandler(adsdk::orrin::ShowResult result);

  // ---- Read-outs for tests ----
  bool isInitialized() const { return initialized; }
  int32_t currentSequence() const { return currentSeqNum; }
  AdMob* adapter() const { return adMob.get(); }
  bool interstitialLoaded() const { return isLoaded; }
  bool rewardedLoaded() const { return isLoadedRewarded; }
  const std::shared_ptr<adsdk::audience::InterstitialAd>& fbInterstitial() const { return interstitialAd; }
  const std::shared_ptr<adsdk::audience::RewardedVideoAd>& fbRewardedVideo() const { return rewardedVideoAd; }

  static void Describe(engine::Describer<AdManager>& d);
  static void ResetForNewRuntime() { _instance = nullptr; }

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  // Registers this manager and keeps its object across scene loads.
  void Register();
  void initialize();
  // Reads configFile once, into the configuration fields; logs one line when it cannot.
  void ReadConfiguration();
  // Starts the services whose own show would start them (Chartboost, Orrin Ads) when a
  // sequence names one of their sources: the Orrin Ads rewarded source never starts the service
  // itself, and a service that starts on its first turn has nothing ready for that turn.
  void StartNamedServices();
  void initializeAdmobInterstitial();
  void initializeChartboost();
  void initializeOrrinAds();
  bool ShowAdmobRewardedVideo();
  bool ShowChartboostInterstitial();
  bool ShowChartboostRewardedVideo();
  bool ShowOrrinAds();
  bool ShowOrrinRewardedVideo(const std::string& zone);
  bool ShowFbInterstitial();
  bool ShowFbRewardedVideo();
  void AttachInterstitialCallbacks(adsdk::audience::InterstitialAd& ad);
  void AttachRewardedCallbacks(adsdk::audience::RewardedVideoAd& ad);
  // A rewarded video that ended without paying.
  void RewardedVideoUnpaid();
  void Log(const std::string& line);
  adsdk::AdSdks& sdks();

  static AdManager* _instance;

  bool configurationRead = false;
  bool initialized = false;
  std::string admobBannerID;
  std::string admobInterstitialID;
  std::string chartboostID;
  std::string chartboostSignature;
  std::string orrinAdsID;
  bool initAdmobBanner = false;
  bool initAdmobInterstitial = false;
  int32_t currentSeqNum = 0;
  std::unique_ptr<AdMob> adMob;
  adsdk::admob::RewardBasedVideoAd* rewardBasedVideo = nullptr;  // owned by the SDK
  size_t rewardedToken = 0;
  size_t closedToken = 0;
  size_t chartboostToken = 0;
  // The AdMob and Audience Network rewarded video on screen has answered: paid or refused.
  bool admobVideoAnswered = true;
  bool fbVideoAnswered = true;
  std::shared_ptr<adsdk::audience::InterstitialAd> interstitialAd;
  bool isLoaded = false;
  bool didClose = false;
  std::shared_ptr<adsdk::audience::RewardedVideoAd> rewardedVideoAd;
  bool isLoadedRewarded = false;
  bool didCloseRewarded = false;
};

}  // namespace ads
