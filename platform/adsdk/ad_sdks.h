#pragma once
// Local stand-ins for the SDKs of the four ad networks the game shows ads from. No network is
// reached: every load is answered on the runtime's own frames, after a delay of unscaled time,
// by the test control of its kind of ad. A shown ad is a full-screen test panel made of the
// engine's UI widgets (a close control, and for a rewarded video a countdown), kept across scene
// loads until it closes.
//
// By default every kind of ad fills 1 s after a load, and a rewarded video completes 5 s after it
// is shown; a test changes both through control(). The SDKs record what they were asked
// (record()), and never write an id, let alone a signature, to the log.
//
// All of it is one engine service per runtime (Sdks(runtime) adds it the first time anything
// asks), so every runtime starts with fresh SDKs. Events arrive on the main thread, at the start
// of a frame or while the panel's control is pressed.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/runtime.h"

namespace adsdk {

namespace admob {
class MobileAds;
}
namespace chartboost {
class Chartboost;
}
namespace orrin {
class OrrinAds;
}

// Every kind of ad the four SDKs serve.
enum class Unit {
  AdMobBanner,
  AdMobInterstitial,
  AdMobRewarded,
  AudienceInterstitial,
  AudienceRewarded,
  ChartboostInterstitial,
  ChartboostRewarded,
  OrrinDefault,   // the default placement
  OrrinRewarded,  // any named placement
};
inline constexpr size_t kUnitCount = 9;
std::string_view UnitName(Unit unit);

// What a shown rewarded video does when its countdown ends.
enum class VideoOutcome {
  Complete,  // plays to its end: the network's reward event fires once
  Skip,      // the viewer skips it on its first frame: no reward
  Fail,      // it fails to play and closes: no reward
};

// The test control of one kind of ad.
struct UnitControl {
  bool fill = true;                  // false: every load fails with failMessage
  float loadSeconds = 1;             // unscaled seconds from a load to its answer
  std::string failMessage = "No fill";
  VideoOutcome outcome = VideoOutcome::Complete;
  float videoSeconds = 5;            // unscaled length of a rewarded video
  bool serverValidates = true;       // Audience Network: the server confirms the reward
  int reportedReward = 10;           // the amount a rewarded event reports (the game pays its own)
};

// What the SDKs were asked for one kind of ad.
struct UnitRecord {
  int loads = 0;
  int shows = 0;
  std::string lastId;  // ad unit, placement or app id of the last load
  std::map<std::string, std::string> lastExtras;  // of the last AdMob request
};

// One ad on screen: the panel tells it what happened.
class ShownAd {
 public:
  virtual ~ShownAd() = default;
  virtual void VideoCompleted() {}
  virtual void VideoFailed() {}
  // The panel went: its close control, a skip, or a failure. Called once, last.
  virtual void PanelClosed() {}
  virtual void Clicked() {}
  virtual void ActivityDestroyed() {}
};

class AdTestPanel;

class AdSdks final : public engine::EngineService {
 public:
  explicit AdSdks(engine::Runtime& runtime);
  ~AdSdks() override;
  const char* name() const override { return "ad SDKs"; }
  void BeforeFrame(engine::Runtime& runtime) override;

  // ---- Tests ----
  UnitControl& control(Unit unit) { return controls_[static_cast<size_t>(unit)]; }
  const UnitRecord& record(Unit unit) const { return records_[static_cast<size_t>(unit)]; }
  // The shown ad's close control, as a viewer's tap; false when no ad is on screen.
  bool CloseShownAd();
  // A tap on the shown ad's content; false when none is on screen.
  bool ClickShownAd();
  // The system tears down the ad's screen without a close (Audience Network reports it).
  bool DestroyShownAdActivity();
  // The window loses or regains focus: while unfocused nothing counts down and nothing loads.
  void SetFocus(bool focused) { focused_ = focused; }
  bool focused() const { return focused_; }
  bool adOnScreen() const;
  // Seconds left on the shown rewarded video's countdown, 0 when none.
  float secondsLeft() const;

  // ---- The SDKs ----
  admob::MobileAds& admob() { return *admob_; }
  chartboost::Chartboost& chartboost() { return *chartboost_; }
  orrin::OrrinAds& orrin() { return *orrin_; }

  // ---- For the SDKs ----
  engine::Runtime& runtime() { return runtime_; }
  UnitRecord& mutableRecord(Unit unit) { return records_[static_cast<size_t>(unit)]; }
  // Answers a load of `unit` for `id` after the control's delay: answer(true, "") on a fill,
  // answer(false, message) otherwise, as the control says when the answer is due; an empty id
  // never fills.
  void AnswerLoad(Unit unit, const std::string& id, std::function<void(bool, const std::string&)> answer);
  // Runs `action` after `seconds` of unscaled, focused time.
  void After(float seconds, std::function<void()> action);
  // Opens the test panel for `ad`; false (nothing shown) while another ad is on screen.
  bool OpenPanel(Unit unit, bool rewarded, std::shared_ptr<ShownAd> ad);

 private:
  friend class AdTestPanel;
  struct Pending {
    double due = 0;
    std::function<void()> action;
  };
  AdTestPanel* panel() const;

  engine::Runtime& runtime_;
  std::array<UnitControl, kUnitCount> controls_{};
  std::array<UnitRecord, kUnitCount> records_{};
  std::vector<Pending> pending_;
  double elapsed_ = 0;
  bool focused_ = true;
  engine::Ref<engine::SceneObject> panelObject_;
  std::unique_ptr<admob::MobileAds> admob_;
  std::unique_ptr<chartboost::Chartboost> chartboost_;
  std::unique_ptr<orrin::OrrinAds> orrin_;
};

// The runtime's SDKs, added the first time anything asks.
AdSdks& Sdks(engine::Runtime& runtime);

// The test panel's component kind, for scene files and bindings.
void RegisterAdSdkComponents();

}  // namespace adsdk
