#include "platform/window/pointer_router.h"

#include <SDL_touch.h>
#include <SDL_video.h>

#include "platform/touch/touch_input.h"

namespace window {
namespace {

// SDL reports the mouse in window points, the layout is in drawable pixels: they differ on a
// high-density screen (a browser at a pixel ratio above 1, a scaled desktop).
engine::Vec2 MousePoint(const SDL_MouseButtonEvent& button, const engine::Vec2& screen) {
  int w = 0, h = 0;
  if (SDL_Window* shown = SDL_GetWindowFromID(button.windowID)) SDL_GetWindowSize(shown, &w, &h);
  const float sx = w > 0 ? screen.x / static_cast<float>(w) : 1.0f;
  const float sy = h > 0 ? screen.y / static_cast<float>(h) : 1.0f;
  return {static_cast<float>(button.x) * sx, static_cast<float>(button.y) * sy};
}

}  // namespace

bool PointerRouter::PressAt(engine::Runtime& runtime, const engine::Vec2& point, const engine::Vec2& screen,
                            std::optional<Grab>& grab) {
  if (engine::Button* button = engine::ui::ButtonAt(runtime, point, screen)) {
    button->Press();
    return true;
  }
  if (engine::DragSurface* surface = engine::ui::DragSurfaceAt(runtime, point, screen)) {
    grab = Grab{surface, {0, 0}};
    return true;
  }
  return false;
}

void PointerRouter::Move(Grab& grab, engine::Runtime& runtime, const engine::Vec2& delta) {
  touch::Input(runtime).FeedAxis(touch::Axis::MouseX, delta.x);
  grab.pending += delta;
}

bool PointerRouter::Handle(const SDL_Event& event, engine::Runtime& runtime, const engine::Vec2& screen) {
  touch::TouchInput& input = touch::Input(runtime);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      // A touch's copy as a mouse event is handled as the touch it is; a locked pointer is the
      // view's, and only the left button presses widgets.
      if (event.button.which == SDL_TOUCH_MOUSEID || input.pointerLocked() || event.button.button != SDL_BUTTON_LEFT) {
        return false;
      }
      const engine::Vec2 point = MousePoint(event.button, screen);
      if (PressAt(runtime, point, screen, mouseGrab_)) return true;
      // In live play a click into the view takes the pointer for mouse look (Esc gives it back);
      // anywhere else (a menu, a panel's gap) the click is nobody's and the pointer stays free.
      // Either way the click itself is not a shot.
      if (input.pointerLockAllowed() && runtime.MainCameraObject()) input.SetPointerLocked(true);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (!mouseGrab_ || event.motion.which == SDL_TOUCH_MOUSEID) return false;
      Move(*mouseGrab_, runtime, {static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)});
      return true;
    case SDL_MOUSEBUTTONUP:
      if (!mouseGrab_ || event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      mouseGrab_.reset();
      return true;
    case SDL_FINGERDOWN: {
      const engine::Vec2 point{event.tfinger.x * screen.x, event.tfinger.y * screen.y};
      std::optional<Grab> grab;
      if (!PressAt(runtime, point, screen, grab)) return false;
      if (grab) fingerGrabs_[event.tfinger.fingerId] = *grab;
      return true;
    }
    case SDL_FINGERMOTION: {
      auto it = fingerGrabs_.find(event.tfinger.fingerId);
      if (it == fingerGrabs_.end()) return false;
      Move(it->second, runtime, {event.tfinger.dx * screen.x, event.tfinger.dy * screen.y});
      return true;
    }
    case SDL_FINGERUP:
      return fingerGrabs_.erase(event.tfinger.fingerId) > 0;
    default:
      return false;
  }
}

void PointerRouter::DeliverDrags() {
  auto deliver = [](Grab& grab) {
    // A drag is reported when the pointer moved, as a drag handler expects.
    if (grab.pending.x == 0 && grab.pending.y == 0) return;
    const engine::Vec2 delta = grab.pending;
    grab.pending = {0, 0};
    // A surface gone or hidden since the press drags nothing; the grab lasts to the release.
    if (engine::DragSurface* surface = grab.surface.get()) surface->Drag(delta);
  };
  if (mouseGrab_) deliver(*mouseGrab_);
  for (auto& entry : fingerGrabs_) deliver(entry.second);
}

}  // namespace window
