#include "platform/window/focus_gate.h"

#include "platform/engine/audio/audio_source.h"
#include "platform/touch/touch_input.h"

namespace window {
namespace {

void PauseSound(engine::Runtime& runtime, bool paused) {
  if (auto* audio = runtime.service<engine::AudioService>()) audio->system().SetOutputPaused(paused);
}

}  // namespace

bool FocusGate::Handle(const SDL_Event& event, engine::Runtime& runtime) {
  if (event.type != SDL_WINDOWEVENT) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      LoseFocus(runtime);
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      RegainFocus(runtime);
      return true;
    default:
      return false;
  }
}

void FocusGate::LoseFocus(engine::Runtime& runtime) {
  if (!focused_) return;
  focused_ = false;
  PauseSound(runtime, true);
  // Keys let go while away never arrive, so nothing may stay held.
  touch::TouchInput& input = touch::Input(runtime);
  input.ReleaseAll();
  // The pointer is the desktop's while the window is away; a click takes it back.
  input.SetPointerLocked(false);
}

void FocusGate::RegainFocus(engine::Runtime& runtime) {
  if (focused_) return;
  focused_ = true;
  PauseSound(runtime, false);
}

bool FocusGate::StepFrame(engine::Runtime& runtime, float seconds) {
  if (!focused_) return false;
  runtime.Frame(seconds);
  return true;
}

}  // namespace window
