/*
 * Counts a rewarded ad down while sdks_ reports focus, then tells the ad how it ended; a panel
 * without a reward only waits for Close. OnUpdate leads to Countdown, which completes, fails or
 * skips the video, and finished_ and closed_ keep later frames from counting again.
 */
#include "platform/adsdk/test_panel.h"

#include <cmath>
#include <string>

#include "platform/engine/ui/widgets.h"

namespace adsdk {

void AdTestPanel::OnUpdate() {
  if (!sdks_ || !sdks_->focused() || closed_ || !rewarded_ || finished_) return;
  Countdown();
}

void AdTestPanel::Countdown() {
  if (outcome_ == VideoOutcome::Skip) {
    Close();
    return;
  }
  secondsLeft_ -= runtime().clock().unscaledDeltaTime();
  if (secondsLeft_ > 0) {
    ShowCountdown();
    return;
  }
  secondsLeft_ = 0;
  finished_ = true;
  if (outcome_ == VideoOutcome::Fail) {
    // Failure is told before the close, so an ad that keeps its first result, as ShownPlacement
    // does, reports Failed and not Skipped.
    ad_->VideoFailed();
    Close();
    return;
  }
  ShowCountdown();
  ad_->VideoCompleted();
}

void AdTestPanel::ShowCountdown() {
  engine::SceneObject* countdown = transform().Find("Countdown") ? &transform().Find("Countdown")->object() : nullptr;
  auto* label = countdown ? countdown->GetComponent<engine::Label>() : nullptr;
  if (!label) return;
  // Rounded up: 4.2 seconds read 5 and 0.3 read 1, so 0 is not shown while time is left.
  label->text = finished_ ? std::string("Reward earned") : "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft_)));
}

void AdTestPanel::Close() {
  if (closed_) return;
  closed_ = true;
  // The ad hears its close last; the panel goes at the end of the frame.
  std::shared_ptr<ShownAd> ad = std::move(ad_);
  runtime().Destroy(object());
  if (ad) ad->PanelClosed();
}

void AdTestPanel::Describe(engine::Describer<AdTestPanel>& d) { d.Operation("Close", &AdTestPanel::Close); }

}  // namespace adsdk
