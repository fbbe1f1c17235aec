/*
 * Loads and shows placement ads whose callbacks follow the life of a registered scene object.
 * LoadAd queues an answer that sets loaded_ and runs the loaded or the error callback; Show opens
 * the panel with an adapter that turns its reports into callbacks. No callback runs once the ad is
 * disposed or its object is gone, so Register has to come before the answer is due.
 */
#include "platform/adsdk/audience_network.h"

namespace adsdk::audience {
namespace {

class ShownInterstitial final : public ShownAd {
 public:
  // Shares ownership, so the ad lasts as long as the panel needs it.
  explicit ShownInterstitial(std::shared_ptr<InterstitialAd> ad) : ad_(std::move(ad)) {}
  void Clicked() override { ad_->Call(ad_->InterstitialAdDidClick); }
  void PanelClosed() override { ad_->Call(ad_->InterstitialAdDidClose); }
  void ActivityDestroyed() override { ad_->Call(ad_->InterstitialAdActivityDestroyed); }

 private:
  std::shared_ptr<InterstitialAd> ad_;
};

class ShownRewardedVideo final : public ShownAd {
 public:
  ShownRewardedVideo(std::shared_ptr<RewardedVideoAd> ad, bool serverValidates)
      : ad_(std::move(ad)), serverValidates_(serverValidates) {}
  void VideoCompleted() override {
    // Playing to the end is not enough for the reward: when the server does not confirm it, the
    // same video reports DidFail.
    ad_->Call(serverValidates_ ? ad_->RewardedVideoAdDidSucceed : ad_->RewardedVideoAdDidFail);
  }
  void VideoFailed() override { ad_->Call(ad_->RewardedVideoAdDidFail); }
  void Clicked() override { ad_->Call(ad_->RewardedVideoAdDidClick); }
  void PanelClosed() override { ad_->Call(ad_->RewardedVideoAdDidClose); }
  void ActivityDestroyed() override { ad_->Call(ad_->RewardedVideoAdActivityDestroyed); }

 private:
  std::shared_ptr<RewardedVideoAd> ad_;
  bool serverValidates_;
};

}  // namespace

void InterstitialAd::LoadAd() {
  if (disposed_) return;
  std::weak_ptr<InterstitialAd> weak = weak_from_this();
  sdks_.AnswerLoad(Unit::AudienceInterstitial, placementId_, [weak](bool filled, const std::string& message) {
    std::shared_ptr<InterstitialAd> ad = weak.lock();
    // An answer that comes after Dispose, or after the object has gone, is dropped and leaves
    // loaded_ as it was.
    if (!ad || !ad->live()) return;
    ad->loaded_ = filled;
    if (filled) {
      ad->Call(ad->InterstitialAdDidLoad);
    } else if (ad->InterstitialAdDidFailWithError) {
      // Call takes callbacks without arguments, so this one is tested and run directly, relying on
      // the live() check above.
      ad->InterstitialAdDidFailWithError(message);
    }
  });
}

bool InterstitialAd::Show() {
  if (!IsValid()) return false;
  if (!sdks_.OpenPanel(Unit::AudienceInterstitial, false, std::make_shared<ShownInterstitial>(shared_from_this()))) {
    return false;
  }
  // Spent only once the panel is open, and before the callback, which therefore sees IsValid()
  // false and may load the next ad.
  loaded_ = false;
  Call(InterstitialAdWillLogImpression);
  return true;
}

void RewardedVideoAd::LoadAd() {
  if (disposed_) return;
  std::weak_ptr<RewardedVideoAd> weak = weak_from_this();
  sdks_.AnswerLoad(Unit::AudienceRewarded, placementId_, [weak](bool filled, const std::string& message) {
    std::shared_ptr<RewardedVideoAd> ad = weak.lock();
    if (!ad || !ad->live()) return;
    ad->loaded_ = filled;
    if (filled) {
      ad->Call(ad->RewardedVideoAdDidLoad);
    } else if (ad->RewardedVideoAdDidFailWithError) {
      ad->RewardedVideoAdDidFailWithError(message);
    }
  });
}

bool RewardedVideoAd::Show() {
  if (!IsValid()) return false;
  // Read at the show and kept by the adapter, so a later change of the control does not affect
  // this video.
  const bool validates = sdks_.control(Unit::AudienceRewarded).serverValidates;
  if (!sdks_.OpenPanel(Unit::AudienceRewarded, true, std::make_shared<ShownRewardedVideo>(shared_from_this(), validates))) {
    return false;
  }
  loaded_ = false;
  Call(RewardedVideoAdWillLogImpression);
  return true;
}

}  // namespace adsdk::audience
