/*
 * Turns ad requests into timed answers, and panel reports into events. LoadAd records the
 * request's extras and asks AdSdks for an answer, which updates loaded_ and, for banners and
 * interstitials, fires the loaded or the failed event. Show spends the loaded ad once the panel
 * has opened. Banners and interstitials must be owned by a shared_ptr, since a pending answer
 * watches them through a weak one; the rewarded video is a plain member of MobileAds.
 */
#include "platform/adsdk/admob.h"

#include <utility>

namespace adsdk::admob {

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string key, std::string value) {
  // Adding a key again replaces its earlier value.
  extras_[std::move(key)] = std::move(value);
  return *this;
}

// The request gets its own copy of the extras, so the builder can be changed and used again
// without touching requests already built.
AdRequest AdRequest::Builder::Build() const {
  AdRequest request;
  request.extras_ = extras_;
  return request;
}

std::string AdFailedToLoadEventArgs::ToString() const { return "AdFailedToLoadEventArgs(Message: " + Message + ")"; }

// Clear empties the handlers but keeps their entries. An ad can therefore be destroyed from inside
// one of its own events: the Fire in progress keeps valid indexes and skips the rest.
void AdEvents::ClearAll() {
  OnAdLoaded.Clear();
  OnAdFailedToLoad.Clear();
  OnAdOpening.Clear();
  OnAdClosed.Clear();
  OnAdLeavingApplication.Clear();
}

namespace {

void Record(AdSdks& sdks, Unit unit, const AdRequest& request) {
  sdks.mutableRecord(unit).lastExtras = request.extras();
}

// Answers a load into an ad's events, unless the ad was destroyed or dropped by then.
template <class Ad>
void LoadInto(AdSdks& sdks, Unit unit, const std::shared_ptr<Ad>& ad, bool& loaded) {
  std::weak_ptr<Ad> weak = ad;
  // Points into the ad itself, so it may be used only after the weak pointer has locked.
  bool* flag = &loaded;
  sdks.AnswerLoad(unit, ad->adUnitId(), [weak, flag](bool filled, const std::string& message) {
    std::shared_ptr<Ad> live = weak.lock();
    if (!live || live->destroyed()) return;
    *flag = filled;
    if (filled) {
      // The flag is set before the event, so a handler can call Show straight away.
      live->OnAdLoaded.Fire();
    } else {
      live->OnAdFailedToLoad.Fire(AdFailedToLoadEventArgs{message});
    }
  });
}

// A shown interstitial: its close and a tap reach the ad while it lives.
class ShownInterstitial final : public ShownAd {
 public:
  // Holding a shared_ptr keeps the ad alive while it is on screen, even if the game lets go of it.
  explicit ShownInterstitial(std::shared_ptr<InterstitialAd> ad) : ad_(std::move(ad)) {}
  void PanelClosed() override {
    // Destroy clears the handlers of that moment; this check also silences any subscribed
    // afterwards.
    if (!ad_->destroyed()) ad_->OnAdClosed.Fire();
  }
  void Clicked() override {
    if (!ad_->destroyed()) ad_->OnAdLeavingApplication.Fire();
  }

 private:
  std::shared_ptr<InterstitialAd> ad_;
};

class ShownRewardedVideo final : public ShownAd {
 public:
  ShownRewardedVideo(RewardBasedVideoAd& video, int amount) : video_(video), amount_(amount) {}
  void VideoCompleted() override { video_.OnAdRewarded.Fire(Reward{"coins", static_cast<double>(amount_)}); }
  void PanelClosed() override { video_.OnAdClosed.Fire(); }

 private:
  RewardBasedVideoAd& video_;
  int amount_;
};

}  // namespace

BannerView::BannerView(AdSdks& sdks, std::string adUnitId, AdSize size, AdPosition position)
    : sdks_(sdks), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  Record(sdks_, Unit::AdMobBanner, request);
  std::weak_ptr<BannerView> weak = weak_from_this();
  sdks_.AnswerLoad(Unit::AdMobBanner, adUnitId_, [weak](bool filled, const std::string& message) {
    std::shared_ptr<BannerView> live = weak.lock();
    if (!live || live->destroyed_) return;
    live->loaded_ = filled;
    if (filled) {
      live->OnAdLoaded.Fire();
    } else {
      live->OnAdFailedToLoad.Fire(AdFailedToLoadEventArgs{message});
    }
  });
}

void BannerView::Destroy() {
  destroyed_ = true;
  loaded_ = false;
  ClearAll();
}

InterstitialAd::InterstitialAd(AdSdks& sdks, std::string adUnitId) : sdks_(sdks), adUnitId_(std::move(adUnitId)) {}

void InterstitialAd::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  Record(sdks_, Unit::AdMobInterstitial, request);
  LoadInto(sdks_, Unit::AdMobInterstitial, shared_from_this(), loaded_);
}

void InterstitialAd::Show() {
  if (!IsLoaded()) return;
  // If another ad holds the screen, loaded_ stays set and Show can be tried again later.
  if (!sdks_.OpenPanel(Unit::AdMobInterstitial, false, std::make_shared<ShownInterstitial>(shared_from_this()))) return;
  loaded_ = false;
  OnAdOpening.Fire();
}

void InterstitialAd::Destroy() {
  destroyed_ = true;
  loaded_ = false;
  ClearAll();
}

// A failed load neither fires an event nor discards a video already loaded: with loaded_ true and
// filled false the result stays true. An interstitial differs, as each answer overwrites its flag.
// Callers learn the result from IsLoaded.
void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  Record(sdks_, Unit::AdMobRewarded, request);
  sdks_.AnswerLoad(Unit::AdMobRewarded, adUnitId, [this](bool filled, const std::string&) { loaded_ = loaded_ || filled; });
}

void RewardBasedVideoAd::Show() {
  if (!loaded_) return;
  // The amount is fixed when the video is shown; changing the control during playback does not
  // alter the reward.
  const int amount = sdks_.control(Unit::AdMobRewarded).reportedReward;
  if (sdks_.OpenPanel(Unit::AdMobRewarded, true, std::make_shared<ShownRewardedVideo>(*this, amount))) loaded_ = false;
}

void MobileAds::Initialize(const std::string& appId) {
  initialized_ = true;
  appId_ = appId;
}

std::shared_ptr<BannerView> MobileAds::CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
  auto banner = std::make_shared<BannerView>(sdks_, adUnitId, size, position);
  // Held weakly, so this record does not keep a banner alive after its owner drops it.
  lastBanner_ = banner;
  return banner;
}

std::shared_ptr<InterstitialAd> MobileAds::CreateInterstitial(const std::string& adUnitId) {
  return std::make_shared<InterstitialAd>(sdks_, adUnitId);
}

}  // namespace adsdk::admob
