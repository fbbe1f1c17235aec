#pragma once
// Stand-in for the Audience Network SDK: an interstitial or a rewarded video ad for a placement
// id, registered with a scene object (whose life the callbacks follow), its event callbacks set
// one by one, then load, show and dispose. A rewarded video's reward is confirmed or refused by
// the network's server after it plays to its end.

#include <functional>
#include <memory>
#include <string>

#include "platform/adsdk/ad_sdks.h"

namespace adsdk::audience {

// What both kinds of ad share: the placement, the object the ad answers to, loaded and disposed.
class PlacementAd {
 public:
  PlacementAd(AdSdks& sdks, std::string placementId) : sdks_(sdks), placementId_(std::move(placementId)) {}

  void Register(engine::SceneObject& object) { owner_ = &object; }
  bool IsValid() const { return loaded_ && !disposed_; }
  // No callback runs after this.
  void Dispose() {
    disposed_ = true;
    loaded_ = false;
  }
  bool disposed() const { return disposed_; }

  // Runs a callback while the ad and the object it is registered with live.
  void Call(const std::function<void()>& callback) const {
    if (live() && callback) callback();
  }

 protected:
  bool live() const { return !disposed_ && owner_.get() != nullptr; }
  AdSdks& sdks_;
  std::string placementId_;
  engine::Ref<engine::SceneObject> owner_;
  bool loaded_ = false;
  bool disposed_ = false;
};

class InterstitialAd : public PlacementAd, public std::enable_shared_from_this<InterstitialAd> {
 public:
  using PlacementAd::PlacementAd;

  void LoadAd();
  // False when nothing is loaded.
  bool Show();

  std::function<void()> InterstitialAdDidLoad;
  std::function<void(const std::string&)> InterstitialAdDidFailWithError;
  std::function<void()> InterstitialAdWillLogImpression;
  std::function<void()> InterstitialAdDidClick;
  std::function<void()> InterstitialAdDidClose;
  std::function<void()> InterstitialAdActivityDestroyed;
};

class RewardedVideoAd : public PlacementAd, public std::enable_shared_from_this<RewardedVideoAd> {
 public:
  using PlacementAd::PlacementAd;

  void LoadAd();
  bool Show();

  std::function<void()> RewardedVideoAdDidLoad;
  std::function<void(const std::string&)> RewardedVideoAdDidFailWithError;
  std::function<void()> RewardedVideoAdWillLogImpression;
  std::function<void()> RewardedVideoAdDidClick;
  // The server confirmed the reward of a video that played to its end.
  std::function<void()> RewardedVideoAdDidSucceed;
  // The server refused it, or did not answer.
  std::function<void()> RewardedVideoAdDidFail;
  std::function<void()> RewardedVideoAdDidClose;
  std::function<void()> RewardedVideoAdActivityDestroyed;
};

}  // namespace adsdk::audience
