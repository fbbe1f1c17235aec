#pragma once
// Stand-in for the AdMob SDK: start with an app id; banner views and interstitials for an ad
// unit id, loaded with an ad request that may carry extras, with their loaded, failed to load,
// opening, closed and leaving-the-application events; and the one rewarded video object of the
// process (of the runtime, here), with its rewarded and closed events.

#include <map>
#include <memory>
#include <string>

#include "platform/adsdk/ad_event.h"
#include "platform/adsdk/ad_sdks.h"
#include "platform/engine/core/field_codec.h"

namespace adsdk::admob {

// The standard banner sizes.
enum class AdSize { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };
// Where a banner sits, AdMob's positions 0-6.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
constexpr engine::EnumValues<AdPosition> SceneValuesOf(AdPosition) { return {AdPosition::Top, AdPosition::Center}; }

class AdRequest {
 public:
  class Builder {
   public:
    Builder& AddExtra(std::string key, std::string value);
    AdRequest Build() const;

   private:
    std::map<std::string, std::string> extras_;
  };
  const std::map<std::string, std::string>& extras() const { return extras_; }

 private:
  std::map<std::string, std::string> extras_;
};

struct AdFailedToLoadEventArgs {
  std::string Message;
  // The arguments as one line of text, for a log.
  std::string ToString() const;
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

// The events of a banner view and an interstitial.
struct AdEvents {
  AdEvent<> OnAdLoaded;
  AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;
  AdEvent<> OnAdLeavingApplication;
  void ClearAll();
};

class BannerView : public AdEvents, public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(AdSdks& sdks, std::string adUnitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  void Destroy();

  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool loaded() const { return loaded_; }
  // A loaded banner shows itself until hidden, as the SDK's banners do.
  bool visible() const { return visible_ && loaded_; }

 private:
  AdSdks& sdks_;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool visible_ = true;
  bool destroyed_ = false;
};

class InterstitialAd : public AdEvents, public std::enable_shared_from_this<InterstitialAd> {
 public:
  InterstitialAd(AdSdks& sdks, std::string adUnitId);
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_ && !destroyed_; }
  // Opens the ad when one is loaded; nothing otherwise.
  void Show();
  // No event fires after this.
  void Destroy();
  bool destroyed() const { return destroyed_; }
  const std::string& adUnitId() const { return adUnitId_; }

 private:
  AdSdks& sdks_;
  std::string adUnitId_;
  bool loaded_ = false;
  bool destroyed_ = false;
};

class RewardBasedVideoAd {
 public:
  explicit RewardBasedVideoAd(AdSdks& sdks) : sdks_(sdks) {}
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const { return loaded_; }
  // Plays the loaded video; nothing when none is loaded.
  void Show();

  // Once per video that plays to its end.
  AdEvent<const Reward&> OnAdRewarded;
  AdEvent<> OnAdClosed;

 private:
  AdSdks& sdks_;
  bool loaded_ = false;
};

class MobileAds {
 public:
  explicit MobileAds(AdSdks& sdks) : sdks_(sdks), rewardBasedVideo_(sdks) {}
  // Starts the SDK; the id is kept for tests and written nowhere.
  void Initialize(const std::string& appId);
  bool initialized() const { return initialized_; }
  const std::string& appId() const { return appId_; }

  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position);
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId);
  // The process-wide rewarded video object, owned by the SDK.
  RewardBasedVideoAd& rewardBasedVideo() { return rewardBasedVideo_; }
  // The banner created last, for tests.
  std::shared_ptr<BannerView> lastBanner() const { return lastBanner_.lock(); }

 private:
  AdSdks& sdks_;
  bool initialized_ = false;
  std::string appId_;
  RewardBasedVideoAd rewardBasedVideo_;
  std::weak_ptr<BannerView> lastBanner_;
};

}  // namespace adsdk::admob
