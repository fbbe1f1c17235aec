#include "platform/fps/fps_components.h"

#include "platform/engine/core/reflection.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_locomotion.h"
#include "platform/fps/player_walker.h"

namespace fps {

void RegisterFpsComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<PlayerCharacter>("PlayerCharacter");
  registry.Register<PlayerWalker>("PlayerWalker");
  registry.Register<PlayerLocomotion>("PlayerLocomotion");
}

}  // namespace fps
