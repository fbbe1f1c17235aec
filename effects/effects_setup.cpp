#include "effects/effects_setup.h"

#include "effects/light_flicker.h"
#include "effects/light_optimize.h"
#include "effects/player_figure.h"
#include "effects/shot_effects.h"
#include "platform/fps/combat_events.h"

namespace effects {

void RegisterEffectComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<LightFlicker>("LightFlicker");
  registry.Register<LightOptimize>("LightOptimize");
  registry.Register<ShotEffects>("ShotEffects");
  registry.Register<PlayerFigure>("PlayerFigure");
  fps::SubscribeCombat(&ShowShotEffects);
}

}  // namespace effects
