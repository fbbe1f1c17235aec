#pragma once
// What a bot's hands do on the controls, whichever kind of bot plays: the aim button held,
// crouch tapped only to change the stance (it is a toggle), a button tapped, and the trigger
// pulled in bursts with a pause between, as a finger does.

#include "platform/engine/core/runtime.h"
#include "platform/touch/touch_input.h"

namespace bot {

class BotHands {
 public:
  BotHands(engine::Runtime& runtime, int burstFrames, int pauseFrames)
      : runtime_(runtime), burstFrames_(burstFrames), pauseFrames_(pauseFrames) {}

  // A new mission starts standing, the trigger let go.
  void Reset();
  void AimAndCrouch(bool aim, bool crouch);
  // Down and up before the next frame reads as one frame pressed.
  void Tap(touch::Button button);
  // Held on target, bursts of fire; off target, let go. True when this call begins a burst.
  bool PullTrigger(bool onTarget);
  // The next pull on target begins a burst.
  bool burstBeginsNext() const { return triggerFrames_ == 0; }
  int bursts() const { return bursts_; }

 private:
  engine::Runtime& runtime_;
  const int burstFrames_;
  const int pauseFrames_;
  bool crouched_ = false;  // the stance its crouch taps left the player in
  int triggerFrames_ = 0;  // frames into the current burst and its pause
  int bursts_ = 0;
};

}  // namespace bot
