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

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  InterstitialAd(AdSdks& sdks, std::string placementId) : sdks_(sdks), placementId_(std::move(placementId)) {}

  void Register(engine::SceneObject& object) { owner_ = &object; }
  void LoadAd();
  bool IsValid() const { return loaded_ && !disposed_; }
  // False when nothing is loaded.
  bool Show();
  // No callback runs after this.
  void Dispose();
  bool disposed() const { return disposed_; }

  std::function<void()> InterstitialAdDidLoad;
  std::function<void(const std::string&)> InterstitialAdDidFailWithError;
  std::function<void()> InterstitialAdWillLogImpression;
  std::function<void()> InterstitialAdDidClick;
  std::function<void()> InterstitialAdDidClose;
  std::function<void()> InterstitialAdActivityDestroyed;

  // Runs a callback while the ad and the object it is registered with live.
  void Call(const std::function<void()>& callback) const;

 private:
  bool live() const { return !disposed_ && owner_.get() != nullptr; }
  AdSdks& sdks_;
  std::string placementId_;
  engine::Ref<engine::SceneObject> owner_;
  bool loaded_ = false;
  bool disposed_ = false;
};

class RewardedVideoAd : public std::enable_shared_from_this<RewardedVideoAd> {
 public:
  RewardedVideoAd(AdSdks& sdks, std::string placementId) : sdks_(sdks), placementId_(std::move(placementId)) {}

  void Register(engine::SceneObject& object) { owner_ = &object; }
  void LoadAd();
  bool IsValid() const { return loaded_ && !disposed_; }
  bool Show();
  void Dispose();
  bool disposed() const { return disposed_; }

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

  void Call(const std::function<void()>& callback) const;

 private:
  bool live() const { return !disposed_ && owner_.get() != nullptr; }
  AdSdks& sdks_;
  std::string placementId_;
  engine::Ref<engine::SceneObject> owner_;
  bool loaded_ = false;
  bool disposed_ = false;
};

}  // namespace adsdk::audience
