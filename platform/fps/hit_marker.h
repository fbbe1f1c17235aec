#pragma once
// The hit marker at the crosshair: the image on this HUD object (four ticks on the diagonals
// unless the scene gives it strokes of its own) shows for `showTime` seconds
// after each of the player's shots or strikes that met something taking damage (a soldier, an
// NPC), in `headColor` after a head shot and in `bodyColor` otherwise, and is hidden the rest of
// the time. A miss, or a bullet stopped by a wall, shows nothing.
//
// It reads the gun's own hit report (GunFire::lastHitTime and lastHitWasHead) after the gun has
// fired this frame, so the marker shows on the frame of the hit. Game time drives it: while the
// game is paused a marker shown stays as it is.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {
class Image;
}

namespace fps {

class GunFire;

class HitMarker : public engine::Component {
 public:
  // ---- Scene settings ----
  engine::Ref<GunFire> gunFire;  // the player's gun whose hits show; empty: none shows
  float showTime = 0.2f;         // seconds a hit shows. Default 0.2.
  engine::Color bodyColor{1, 1, 1, 0.95f};
  engine::Color headColor{1, 0.2f, 0.15f, 0.95f};

  // Whether the marker shows now (its image is drawn).
  bool showing() const;

  static void Describe(engine::Describer<HitMarker>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;

 private:
  engine::Ref<engine::Image> image_;
};

}  // namespace fps
