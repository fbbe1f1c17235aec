/*
 * Finds the light and the player once at start, then measures their distance each frame and
 * switches the light component rather than its object, so this component keeps running and can
 * turn the light back on.
 */
#include "effects/light_optimize.h"

#include <glm/geometric.hpp>

namespace effects {

void LightOptimize::OnStarted() {
  Lightcomponent = GetComponent<engine::Light>();
  Player = runtime().FindWithTag("Player");
  if (!Lightcomponent) {
    runtime().log().Warning("LightOptimize on '" + object().path() + "' has no Light on its object; it does nothing");
  }
  if (!Player) {
    runtime().log().Warning("LightOptimize on '" + object().path() + "' found no object tagged \"Player\"; it does nothing");
  }
}

void LightOptimize::OnUpdate() {
  // Either lookup can have failed at start, and both results are dereferenced below.
  if (!Lightcomponent || !Player) return;
  Distance = glm::distance(Player->transform().position(), transform().position());
  if (Distance < availableDistance) Lightcomponent->SetEnabled(true);
  if (Distance > availableDistance) Lightcomponent->SetEnabled(false);
}

void LightOptimize::Describe(engine::Describer<LightOptimize>& d) {
  d.Field("availableDistance", &LightOptimize::availableDistance);
}

}  // namespace effects
