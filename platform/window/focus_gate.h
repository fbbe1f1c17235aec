#pragma once
// What losing the window's focus does to the game: the frame clock stops (no frame advances)
// and the sound pauses; when focus comes back both resume. The time scale is never touched, so a
// pause or result panel that froze time stays frozen after focus returns.

#include <SDL_events.h>

#include "platform/engine/core/runtime.h"

namespace window {

class FocusGate {
 public:
  // Takes focus and minimise events; other events are left alone. Returns true when it used one.
  bool Handle(const SDL_Event& event, engine::Runtime& runtime);
  void LoseFocus(engine::Runtime& runtime);
  void RegainFocus(engine::Runtime& runtime);
  bool focused() const { return focused_; }
  // Runs one game frame of `seconds` when focused; returns whether it ran.
  bool StepFrame(engine::Runtime& runtime, float seconds);

 private:
  bool focused_ = true;
};

}  // namespace window
