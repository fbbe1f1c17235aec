#pragma once
// What the mouse and fingers do over the widgets, before the device mapping sees them:
//   - a press reaches the widget button under it (the topmost surface there takes the press, so
//     a panel's empty area stops it);
//   - a press on a drag surface grabs it: the pointer's sideways motion until the release is
//     fed to the "Mouse X" axis and, once the frame has taken that in, to the surface's Drag;
//   - a left click with no widget under it takes the pointer for mouse look when the game allows
//     the lock (live play of a mission), and is swallowed otherwise.
// Everything else goes on to the device mapping.

#include <SDL_events.h>

#include <map>
#include <optional>

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/ui/widgets.h"

namespace window {

class PointerRouter {
 public:
  // True when the event was the widgets' and must not reach the device mapping.
  bool Handle(const SDL_Event& event, engine::Runtime& runtime, const engine::Vec2& screen);
  // After a game frame ran: each grabbed surface gets the drag the frame took in, so its
  // handlers read the same "Mouse X" motion the drag delivers.
  void DeliverDrags();
  // Lets go of every grab (the window lost focus: the release would never arrive).
  void ReleaseGrabs() {
    mouseGrab_.reset();
    fingerGrabs_.clear();
  }
  bool dragging() const { return mouseGrab_.has_value() || !fingerGrabs_.empty(); }

 private:
  struct Grab {
    engine::Ref<engine::DragSurface> surface;
    engine::Vec2 pending{0, 0};  // pixels moved since the last delivery
  };
  // Presses the button there, or grabs the drag surface there; false when neither is there.
  bool PressAt(engine::Runtime& runtime, const engine::Vec2& point, const engine::Vec2& screen,
               std::optional<Grab>& grab);
  static void Move(Grab& grab, engine::Runtime& runtime, const engine::Vec2& delta);

  std::optional<Grab> mouseGrab_;
  std::map<SDL_FingerID, Grab> fingerGrabs_;
};

}  // namespace window
