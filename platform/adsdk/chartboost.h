#pragma once
// Stand-in for the Chartboost SDK: initialise with an app id and app signature; at a location
// (the SDK's default one is kDefaultLocation) cache an interstitial or a rewarded video, ask
// whether one is cached, show it; and the rewarded-video-completed event (location, reward).
// The signature is a credential: the stand-in keeps it only to tell tests it was passed.

#include <map>
#include <string>

#include "platform/adsdk/ad_event.h"
#include "platform/adsdk/ad_sdks.h"

namespace adsdk::chartboost {

inline constexpr char kDefaultLocation[] = "Default";

class Chartboost {
 public:
  explicit Chartboost(AdSdks& sdks) : sdks_(sdks) {}

  bool IsInitialized() const { return initialized_; }
  void Initialize(const std::string& appId, const std::string& appSignature);

  void CacheInterstitial(const std::string& location);
  bool HasInterstitial(const std::string& location) const;
  void ShowInterstitial(const std::string& location);
  void CacheRewardedVideo(const std::string& location);
  bool HasRewardedVideo(const std::string& location) const;
  void ShowRewardedVideo(const std::string& location);

  // Once per rewarded video that plays to its end.
  AdEvent<const std::string&, int> didCompleteRewardedVideo;

  // For tests.
  int initializeCalls() const { return initializeCalls_; }
  const std::string& appId() const { return appId_; }
  bool signaturePassed(const std::string& signature) const { return !signature.empty() && signature == signature_; }

 private:
  void Cache(Unit unit, const std::string& location);
  std::map<std::string, bool>& cacheOf(Unit unit) { return unit == Unit::ChartboostRewarded ? rewarded_ : interstitials_; }

  AdSdks& sdks_;
  bool initialized_ = false;
  int initializeCalls_ = 0;
  std::string appId_;
  std::string signature_;
  std::map<std::string, bool> interstitials_;
  std::map<std::string, bool> rewarded_;
};

}  // namespace adsdk::chartboost
