#pragma once
// The AdMob adapter: the banner and the interstitial for the ad manager, which owns exactly one.
// It builds the requests (each with the extra "color_bg" = "9B30FF"), logs every SDK event,
// re-requests the interstitial after it closes or fails to load, and gives up on interstitials
// for the rest of the run after the 21st failed load.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/adsdk/admob.h"
#include "platform/engine/core/runtime.h"

namespace ads {

class AdMob {
 public:
  explicit AdMob(engine::Runtime& runtime);
  ~AdMob();
  AdMob(const AdMob&) = delete;
  AdMob& operator=(const AdMob&) = delete;

  // A second call replaces the banner reference.
  void RequestBanner(const std::string& adID, adsdk::admob::AdSize adSize, adsdk::admob::AdPosition adPosition);
  void RequestInterstitial(const std::string& adID);
  // True when an interstitial was shown.
  bool ShowInterstitial();
  void ReinitializeIterstitial();
  adsdk::admob::AdRequest createAdRequest() const;

  void HandleAdLoaded();
  void HandleAdFailedToLoad(const adsdk::admob::AdFailedToLoadEventArgs& args);
  void HandleAdOpened();
  void HandleAdClosing();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const adsdk::admob::AdFailedToLoadEventArgs& args);
  void HandleInterstitialOpened();
  void HandleInterstitialClosing();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();

  std::shared_ptr<adsdk::admob::BannerView> bannerView;     // read by the manager's ShowBanner / HideBanner
  std::shared_ptr<adsdk::admob::InterstitialAd> interstitial;
  bool interstitialShowed = false;   // shown and not yet replaced
  bool interstitialStopped = false;  // given up for the rest of the run
  int32_t interstitialFailedCounter = 0;  // failed loads since the app started; never reset
  std::string interstitialID;        // last requested, reused for re-requests

  // Re-requests after each of the first this many failed loads of the run; the next failure stops.
  static constexpr int32_t kInterstitialRetries = 20;

 private:
  void Log(const std::string& line);
  engine::Runtime& runtime_;
};

}  // namespace ads
