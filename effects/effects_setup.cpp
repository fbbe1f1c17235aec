/*
 * Enters the two light components in the process-wide type registry, under the names given as
 * strings.
 */
#include "effects/effects_setup.h"

#include "effects/light_flicker.h"
#include "effects/light_optimize.h"

namespace effects {

void RegisterEffectComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<LightFlicker>("LightFlicker");
  registry.Register<LightOptimize>("LightOptimize");
}

}  // namespace effects
