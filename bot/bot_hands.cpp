#include "bot/bot_hands.h"

namespace bot {

void BotHands::Reset() {
  crouched_ = false;
  triggerFrames_ = 0;
}

void BotHands::AimAndCrouch(bool aim, bool crouch) {
  touch::Input(runtime_).SetButton(touch::Button::Aim, aim);
  if (crouch != crouched_) {
    Tap(touch::Button::Crouch);
    crouched_ = crouch;
  }
}

void BotHands::Tap(touch::Button button) {
  touch::TouchInput& input = touch::Input(runtime_);
  input.SetButton(button, true);
  input.SetButton(button, false);
}

bool BotHands::PullTrigger(bool onTarget) {
  touch::TouchInput& input = touch::Input(runtime_);
  if (!onTarget) {
    triggerFrames_ = 0;
    input.SetButton(touch::Button::Fire, false);
    return false;
  }
  const bool begins = triggerFrames_ == 0;
  if (begins) ++bursts_;
  input.SetButton(touch::Button::Fire, triggerFrames_ < burstFrames_);
  triggerFrames_ = (triggerFrames_ + 1) % (burstFrames_ + pauseFrames_);
  return begins;
}

}  // namespace bot
