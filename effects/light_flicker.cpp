#include "effects/light_flicker.h"

#include <cmath>

#include "platform/engine/math/math.h"

namespace effects {

void LightFlicker::OnStarted() {
  _lt = GetComponent<engine::Light>();
  if (!_lt) {
    runtime().log().Warning("LightFlicker on '" + object().path() + "' has no Light on its object; it does nothing");
    return;
  }
  _lastIntensity = _lt->intensity;
  FlickerStep();
}

void LightFlicker::OnFixedUpdate() {
  if (_lt) FlickerStep();
}

void LightFlicker::FlickerStep() {
  _timePassed += runtime().clock().deltaTime();
  float factor = _timePassed / AccelerateTime;
  // Nothing passed over an AccelerateTime of 0 (a start at time scale 0) is 0 / 0: a move of no
  // length is complete at once, as any time passed over it would be.
  if (std::isnan(factor)) factor = 1;
  _lt->intensity = engine::Lerp(_lastIntensity, _targetIntensity, factor);
  if (std::abs(static_cast<double>(_lt->intensity) - static_cast<double>(_targetIntensity)) < Tolerance) {
    _lastIntensity = _lt->intensity;
    _targetIntensity = runtime().random().Range(MinLightIntensity, MaxLightIntensity);
    _timePassed = 0;
  }
}

void LightFlicker::Describe(engine::Describer<LightFlicker>& d) {
  d.Field("MinLightIntensity", &LightFlicker::MinLightIntensity);
  d.Field("MaxLightIntensity", &LightFlicker::MaxLightIntensity);
  d.Field("AccelerateTime", &LightFlicker::AccelerateTime);
}

}  // namespace effects
