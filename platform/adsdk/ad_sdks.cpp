/*
 * Runs the clock, the queue and the ad screen that the ad SDKs share. A load passes through
 * AnswerLoad into a queue of timed actions, and BeforeFrame runs those whose time has come, so an
 * answer never arrives inside the call that asked for it. A show passes through OpenPanel, which
 * builds the panel and gives it the ShownAd that hears what happens next. Whether an ad is on
 * screen is read from the panel object itself, and a second ad is refused until the first has
 * gone.
 */
#include "platform/adsdk/ad_sdks.h"

#include <utility>

#include "platform/adsdk/admob.h"
#include "platform/adsdk/chartboost.h"
#include "platform/adsdk/orrin_ads.h"
#include "platform/adsdk/test_panel.h"
#include "platform/engine/ui/widgets.h"

namespace adsdk {

std::string_view UnitName(Unit unit) {
  switch (unit) {
    case Unit::AdMobBanner: return "AdMob banner";
    case Unit::AdMobInterstitial: return "AdMob interstitial";
    case Unit::AdMobRewarded: return "AdMob rewarded video";
    case Unit::AudienceInterstitial: return "Audience Network interstitial";
    case Unit::AudienceRewarded: return "Audience Network rewarded video";
    case Unit::ChartboostInterstitial: return "Chartboost interstitial";
    case Unit::ChartboostRewarded: return "Chartboost rewarded video";
    case Unit::OrrinDefault: return "Orrin Ads default placement";
    case Unit::OrrinRewarded: return "Orrin Ads named placement";
  }
  return "unknown ad";
}

// The SDK objects receive this service while it is still being built. They are declared last in
// the class, so the controls, records and queue exist before them and outlive them.
AdSdks::AdSdks(engine::Runtime& runtime)
    : runtime_(runtime),
      admob_(std::make_unique<admob::MobileAds>(*this)),
      chartboost_(std::make_unique<chartboost::Chartboost>(*this)),
      orrin_(std::make_unique<orrin::OrrinAds>(*this)) {}

// Defined here because the header merely forward-declares the SDK classes, and unique_ptr needs
// the complete types to delete them.
AdSdks::~AdSdks() = default;

void AdSdks::BeforeFrame(engine::Runtime& runtime) {
  // Without focus elapsed_ stands still, so each waiting action keeps the time it had left.
  if (!focused_) return;
  elapsed_ += runtime.clock().unscaledDeltaTime();
  // An answer may ask for another load; those wait for a later frame.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Summed frame times can land just short of the due time. With the tolerance, an action due at
    // 1 s runs at 0.9999995 s instead of waiting another frame.
    if (it->due <= elapsed_ + 1e-6) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Run after the scan, not during it: an action that calls After pushes into pending_, which
  // could invalidate the iterator used above.
  for (Pending& answer : due) answer.action();
}

// Stores an absolute time on the focused clock: at elapsed_ 3.5, a delay of 1 is due at 4.5. A
// negative delay counts as 0 and still waits for the next BeforeFrame that runs with focus.
void AdSdks::After(float seconds, std::function<void()> action) {
  pending_.push_back({elapsed_ + (seconds > 0 ? seconds : 0), std::move(action)});
}

void AdSdks::AnswerLoad(Unit unit, const std::string& id, std::function<void(bool, const std::string&)> answer) {
  UnitRecord& record = mutableRecord(unit);
  // Counted when asked, whatever the answer will be, so loads with an empty id are included.
  record.loads += 1;
  record.lastId = id;
  // The delay is the control's at the load, the answer the control's when it comes.
  After(control(unit).loadSeconds, [this, unit, answer = std::move(answer), id] {
    const UnitControl& now = control(unit);
    if (id.empty()) {
      answer(false, "Invalid ad unit id");
    } else if (now.fill) {
      answer(true, {});
    } else {
      answer(false, now.failMessage);
    }
  });
}

// A panel marked closed counts as gone even if its object can still be found, so a new ad can open
// without waiting for the object to disappear.
AdTestPanel* AdSdks::panel() const {
  engine::SceneObject* object = panelObject_.get();
  auto* panel = object ? object->GetComponent<AdTestPanel>() : nullptr;
  return panel && !panel->closed_ ? panel : nullptr;
}

bool AdSdks::adOnScreen() const { return panel() != nullptr; }

float AdSdks::secondsLeft() const {
  AdTestPanel* shown = panel();
  // An interstitial has no countdown and reports 0, the same as no ad at all.
  return shown && shown->rewarded() ? shown->secondsLeft() : 0;
}

namespace {

engine::UiRect* Place(engine::SceneObject& object, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 size,
                      engine::Vec2 position = {0, 0}) {
  auto* rect = object.AddComponent<engine::UiRect>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->size = size;
  rect->anchoredPosition = position;
  return rect;
}

void AddLabel(engine::Runtime& runtime, engine::SceneObject& parent, const char* name, std::string text,
              engine::Vec2 anchor, float fontSize) {
  engine::SceneObject* object = runtime.CreateObject(name, &parent.transform());
  Place(*object, anchor, anchor, {900, 80});
  auto* label = object->AddComponent<engine::Label>();
  label->text = std::move(text);
  label->fontSize = fontSize;
}

}  // namespace

bool AdSdks::OpenPanel(Unit unit, bool rewarded, std::shared_ptr<ShownAd> ad) {
  // Refused before anything is counted or built, so the callers can keep their loaded ad for a
  // later try.
  if (adOnScreen()) return false;
  mutableRecord(unit).shows += 1;
  engine::SceneObject* root = runtime_.CreateObject(AdTestPanel::kObjectName);
  runtime_.DontDestroyOnLoad(*root);
  Place(*root, {0, 0}, {1, 1}, {0, 0});
  root->AddComponent<engine::Image>()->color = {0.02f, 0.02f, 0.05f, 0.97f};
  AddLabel(runtime_, *root, "Title", "Test ad: " + std::string(UnitName(unit)), {0.5f, 0.6f}, 40);
  const UnitControl& control = this->control(unit);
  if (rewarded) AddLabel(runtime_, *root, "Countdown", "", {0.5f, 0.45f}, 32);

  engine::SceneObject* close = runtime_.CreateObject("CloseButton", &root->transform());
  Place(*close, {1, 1}, {1, 1}, {72, 72}, {-56, -56});
  close->AddComponent<engine::Image>()->color = {0.3f, 0.3f, 0.35f, 1};
  auto* button = close->AddComponent<engine::Button>();
  // The binding finds the component by name, so this string has to match the one given in
  // RegisterAdSdkComponents.
  button->onClick.push_back({root, "AdTestPanel", "Close", 0});
  AddLabel(runtime_, *close, "Text", "X", {0.5f, 0.5f}, 32);

  auto* panel = root->AddComponent<AdTestPanel>();
  panel->sdks_ = this;
  panel->ad_ = std::move(ad);
  panel->rewarded_ = rewarded;
  // Outcome and length are read when the ad opens, whereas a load reads its fill setting when the
  // answer is due.
  panel->outcome_ = control.outcome;
  panel->secondsLeft_ = control.videoSeconds;
  if (rewarded) panel->ShowCountdown();
  panelObject_ = root;
  return true;
}

bool AdSdks::CloseShownAd() {
  AdTestPanel* shown = panel();
  if (!shown) return false;
  shown->Close();
  return true;
}

bool AdSdks::ClickShownAd() {
  AdTestPanel* shown = panel();
  if (!shown || !shown->ad()) return false;
  shown->ad()->Clicked();
  return true;
}

bool AdSdks::DestroyShownAdActivity() {
  AdTestPanel* shown = panel();
  if (!shown) return false;
  // The screen goes without its close: the ad hears only that.
  std::shared_ptr<ShownAd> ad = std::move(shown->ad_);
  // Marked closed before the ad is told: panel() is already null by then, so a handler may open
  // another ad from its callback.
  shown->closed_ = true;
  runtime_.Destroy(shown->object());
  if (ad) ad->ActivityDestroyed();
  return true;
}

AdSdks& Sdks(engine::Runtime& runtime) {
  if (AdSdks* existing = runtime.service<AdSdks>()) return *existing;
  return *runtime.AddService(std::make_unique<AdSdks>(runtime));
}

void RegisterAdSdkComponents() { engine::TypeRegistry::Instance().Register<AdTestPanel>("AdTestPanel"); }

}  // namespace adsdk
