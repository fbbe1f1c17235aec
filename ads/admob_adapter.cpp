/*
 * Turns requests for a banner or an interstitial into SDK objects and routes their events back
 * into this object's handlers. Both request methods follow one order: create, subscribe, then
 * load. The interstitial runs in a cycle: a successful show marks it used, and its close event
 * requests a new one under the same ID, which clears the mark. A failed load enters that cycle too
 * until its retries are spent; from then on a stop flag makes shows return false. The banner has
 * no such cycle, and its handlers just log.
 */
#include "ads/admob_adapter.h"

#include "platform/adsdk/ad_sdks.h"

namespace ads {

using adsdk::admob::AdFailedToLoadEventArgs;

AdMob::AdMob(engine::Runtime& runtime) : runtime_(runtime) {}

AdMob::~AdMob() {
  // The SDK's objects may outlive the adapter on screen; they must not call back into it.
  if (bannerView) bannerView->Destroy();
  if (interstitial) interstitial->Destroy();
}

void AdMob::Log(const std::string& line) { runtime_.log().Info(line); }

adsdk::admob::AdRequest AdMob::createAdRequest() const {
  return adsdk::admob::AdRequest::Builder().AddExtra("color_bg", "9B30FF").Build();
}

void AdMob::RequestBanner(const std::string& adID, adsdk::admob::AdSize adSize, adsdk::admob::AdPosition adPosition) {
  // The old banner is destroyed before the assignment below, since afterwards this adapter holds
  // no pointer through which to do it.
  if (bannerView) bannerView->Destroy();
  bannerView = adsdk::Sdks(runtime_).admob().CreateBannerView(adID, adSize, adPosition);
  // Both closing and closed hang on the closed event, in this order.
  bannerView->OnAdLoaded.Subscribe([this] { HandleAdLoaded(); });
  bannerView->OnAdFailedToLoad.Subscribe([this](const AdFailedToLoadEventArgs& args) { HandleAdFailedToLoad(args); });
  bannerView->OnAdOpening.Subscribe([this] { HandleAdOpened(); });
  bannerView->OnAdClosed.Subscribe([this] { HandleAdClosing(); });
  bannerView->OnAdClosed.Subscribe([this] { HandleAdClosed(); });
  bannerView->OnAdLeavingApplication.Subscribe([this] { HandleAdLeftApplication(); });
  // Loading comes last so that the handlers are already in place when the result event arrives.
  bannerView->LoadAd(createAdRequest());
}

void AdMob::RequestInterstitial(const std::string& adID) {
  // When ReinitializeIterstitial calls, adID refers to interstitialID itself; this is then a
  // self-assignment, which leaves the string unchanged.
  interstitialID = adID;
  interstitial = adsdk::Sdks(runtime_).admob().CreateInterstitial(adID);
  interstitial->OnAdLoaded.Subscribe([this] { HandleInterstitialLoaded(); });
  interstitial->OnAdFailedToLoad.Subscribe(
      [this](const AdFailedToLoadEventArgs& args) { HandleInterstitialFailedToLoad(args); });
  interstitial->OnAdOpening.Subscribe([this] { HandleInterstitialOpened(); });
  interstitial->OnAdClosed.Subscribe([this] { HandleInterstitialClosing(); });
  interstitial->OnAdClosed.Subscribe([this] { HandleInterstitialClosed(); });
  interstitial->OnAdLeavingApplication.Subscribe([this] { HandleInterstitialLeftApplication(); });
  interstitial->LoadAd(createAdRequest());
  interstitialShowed = false;
}

bool AdMob::ShowInterstitial() {
  // Refuses a second show of the same ad. The same line is logged once loading has been given up,
  // so it does not prove that an ad was shown.
  if (interstitialShowed || interstitialStopped) {
    Log("Interstitial already showed");
    return false;
  }
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    interstitialShowed = true;
    return true;
  }
  // No flag changes here, so a later call can still show the ad once it has loaded.
  Log("Interstitial is not ready yet.");
  return false;
}

void AdMob::ReinitializeIterstitial() {
  if (interstitial) interstitial->Destroy();
  RequestInterstitial(interstitialID);
  interstitialShowed = false;
}

void AdMob::HandleAdLoaded() { Log("HandleAdLoaded event received."); }

void AdMob::HandleAdFailedToLoad(const AdFailedToLoadEventArgs& args) {
  // A banner that fails stays failed.
  Log("HandleFailedToReceiveAd event received with message: " + args.Message);
}

void AdMob::HandleAdOpened() { Log("HandleAdOpened event received"); }
void AdMob::HandleAdClosing() { Log("HandleAdClosing event received"); }
void AdMob::HandleAdClosed() { Log("HandleAdClosed event received"); }
void AdMob::HandleAdLeftApplication() { Log("HandleAdLeftApplication event received"); }
void AdMob::HandleInterstitialLoaded() { Log("HandleInterstitialLoaded event received."); }

void AdMob::HandleInterstitialFailedToLoad(const AdFailedToLoadEventArgs& args) {
  Log("HandleInterstitialFailedToLoad event received with message: " + args.Message);
  Log(args.ToString());
  // The count before this failure decides: failures 1 to 20 see 0 to 19 and request again, failure
  // 21 sees 20 and stops.
  const int32_t failuresBefore = interstitialFailedCounter;
  interstitialFailedCounter += 1;
  if (failuresBefore < kInterstitialRetries) {
    ReinitializeIterstitial();
  } else {
    interstitialStopped = true;
  }
}

void AdMob::HandleInterstitialOpened() { Log("HandleInterstitialOpened event received"); }
void AdMob::HandleInterstitialClosing() { Log("HandleInterstitialClosing event received"); }

void AdMob::HandleInterstitialClosed() {
  Log("HandleInterstitialClosed event received");
  // A fresh interstitial after every close.
  ReinitializeIterstitial();
}

void AdMob::HandleInterstitialLeftApplication() { Log("HandleInterstitialLeftApplication event received"); }

}  // namespace ads
