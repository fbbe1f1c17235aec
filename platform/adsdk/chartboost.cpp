/*
 * Keeps one flag per location for each kind of ad: a filled load sets it, an opened panel clears
 * it, and the Has methods read it. Loads are answered through AdSdks under the app id, and a
 * rewarded video that completes is announced with its location and reward.
 */
#include "platform/adsdk/chartboost.h"

#include <memory>

namespace adsdk::chartboost {
namespace {

class ShownRewardedVideo final : public ShownAd {
 public:
  ShownRewardedVideo(Chartboost& sdk, std::string location, int reward)
      : sdk_(sdk), location_(std::move(location)), reward_(reward) {}
  void VideoCompleted() override { sdk_.didCompleteRewardedVideo.Fire(location_, reward_); }

 private:
  Chartboost& sdk_;
  std::string location_;
  int reward_;
};

// Uses find because indexing would add an entry for every location asked about, and cannot be done
// on a const map.
bool Cached(const std::map<std::string, bool>& cache, const std::string& location) {
  auto found = cache.find(location);
  return found != cache.end() && found->second;
}

}  // namespace

// A repeated call replaces the app id and signature, and loads made from then on use the new ones.
void Chartboost::Initialize(const std::string& appId, const std::string& appSignature) {
  initializeCalls_ += 1;
  appId_ = appId;
  signature_ = appSignature;
  // Without both the SDK starts but never fills.
  initialized_ = true;
}

void Chartboost::Cache(Unit unit, const std::string& location) {
  // Not started, or started without its app id and signature: the request has no answer to get.
  const std::string id = initialized_ && !signature_.empty() ? appId_ : std::string();
  // AnswerLoad refuses an empty id even when the control says fill, after the usual delay.
  sdks_.AnswerLoad(unit, id, [this, unit, location](bool filled, const std::string&) {
    // A failed load leaves the flag alone, so an ad cached earlier at this location can still be
    // shown.
    if (filled) cacheOf(unit)[location] = true;
  });
}

void Chartboost::CacheInterstitial(const std::string& location) { Cache(Unit::ChartboostInterstitial, location); }
bool Chartboost::HasInterstitial(const std::string& location) const { return Cached(interstitials_, location); }

void Chartboost::ShowInterstitial(const std::string& location) {
  if (!HasInterstitial(location)) return;
  // The plain ShownAd ignores every report, so closing or tapping an interstitial raises no event
  // here.
  if (sdks_.OpenPanel(Unit::ChartboostInterstitial, false, std::make_shared<ShownAd>())) interstitials_[location] = false;
}

void Chartboost::CacheRewardedVideo(const std::string& location) { Cache(Unit::ChartboostRewarded, location); }
bool Chartboost::HasRewardedVideo(const std::string& location) const { return Cached(rewarded_, location); }

void Chartboost::ShowRewardedVideo(const std::string& location) {
  if (!HasRewardedVideo(location)) return;
  const int reward = sdks_.control(Unit::ChartboostRewarded).reportedReward;
  if (sdks_.OpenPanel(Unit::ChartboostRewarded, true, std::make_shared<ShownRewardedVideo>(*this, location, reward))) {
    rewarded_[location] = false;
  }
}

}  // namespace adsdk::chartboost
