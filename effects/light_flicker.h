#pragma once
// A flickering lamp or fire: the light on this object drifts from one random intensity to the
// next, reaching each in AccelerateTime seconds, one step per fixed physics step.

#include "platform/engine/core/handle.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/render/render_components.h"

namespace effects {

class LightFlicker : public engine::Component {
 public:
  // Scene settings.
  float MinLightIntensity = 0.6f;  // lowest target intensity
  float MaxLightIntensity = 1.0f;  // highest target intensity
  float AccelerateTime = 0.15f;    // seconds from one level to the next

  // Run-time state.
  float _targetIntensity = 1.0f;  // the level being approached
  float _lastIntensity = 1.0f;    // the level the current move began at
  float _timePassed = 0;          // seconds since the current move began
  engine::Ref<engine::Light> _lt;

  // Closeness at which the target counts as reached, compared in double precision.
  static constexpr double Tolerance = 0.0001;

  static void Describe(engine::Describer<LightFlicker>& d);

 protected:
  void OnStarted() override;
  void OnFixedUpdate() override;

 private:
  void FlickerStep();
};

}  // namespace effects
