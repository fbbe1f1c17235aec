#pragma once
// The crosshair: four ticks round a gap, drawn as strokes of the Image on this HUD object, with a
// dark edge so they read on sky and on snow. The gap is where the gun in hand may throw a bullet
// (its hip spread, or its aim spread while aiming), as the main camera shows that angle (with the
// player's field of view setting), and never
// less than `minimumGap`, so the centre of the view, where a distant soldier is aimed at, stays
// uncovered. A blade or empty hands show the ticks at the smallest gap.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace engine {
class Image;
}

namespace fps {

class PlayerCharacter;
class WeaponSet;

class Crosshair : public engine::Component {
 public:
  // ---- Scene settings ----
  engine::Ref<WeaponSet> weapons;      // whose gun in hand sets the gap; empty: the smallest gap
  engine::Ref<PlayerCharacter> player; // whether the player aims; empty: never
  float minimumGap = 6;                // reference pixels from the centre to a tick's inner end
  float tickLength = 9;                // reference pixels
  float tickWidth = 2;                 // reference pixels
  // The view's vertical angle (degrees) when the main camera says none.
  float fallbackFieldOfView = 60;

  // ---- Run-time state ----
  float gap = 6;  // reference pixels from the centre to the ticks' inner ends, this frame

  // Reference pixels (of a 720 high screen) from the centre that an angle of `degrees` off the
  // aim spans in a view of `fieldOfView` degrees.
  static float PixelsForAngle(float degrees, float fieldOfView);

  static void Describe(engine::Describer<Crosshair>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;

 private:
  float SpreadNow() const;
  float FieldOfView() const;
  engine::Ref<engine::Image> image_;
};

}  // namespace fps
