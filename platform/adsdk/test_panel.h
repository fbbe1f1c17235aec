#pragma once
// The full-screen panel a stand-in SDK shows for an ad: a dark backdrop, a title, a close
// control, and for a rewarded video a countdown on unscaled frame time (an ad may be shown while
// the time scale is 0, and a headless run's fixed frame time makes it replay exactly).
//
// Object layout: "AdTestPanel" (kept across scene loads) with children "Title", "Countdown"
// (rewarded only) and "CloseButton".

#include <memory>

#include "platform/adsdk/ad_sdks.h"
#include "platform/engine/core/reflection.h"

namespace adsdk {

class AdTestPanel : public engine::Component {
 public:
  static constexpr char kObjectName[] = "AdTestPanel";

  // The close control: a rewarded video closed before its end is skipped.
  void Close();
  bool rewarded() const { return rewarded_; }
  bool finished() const { return finished_; }
  float secondsLeft() const { return secondsLeft_; }
  ShownAd* ad() const { return ad_.get(); }

  static void Describe(engine::Describer<AdTestPanel>& d);

 protected:
  void OnUpdate() override;

 private:
  friend class AdSdks;
  void Countdown();
  void ShowCountdown();

  AdSdks* sdks_ = nullptr;
  std::shared_ptr<ShownAd> ad_;  // alive until the panel closes, as an SDK keeps its shown ad
  bool rewarded_ = false;
  VideoOutcome outcome_ = VideoOutcome::Complete;
  float secondsLeft_ = 0;
  bool finished_ = false;
  bool closed_ = false;
};

}  // namespace adsdk
