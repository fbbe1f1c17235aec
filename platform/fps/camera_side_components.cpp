/*
 * Gives the camera-side component kinds their string names in the shared type registry, after the
 * NPC-facing registration has added the kinds this side relies on as well.
 */
#include "platform/fps/camera_side_components.h"

#include "platform/engine/core/reflection.h"
#include "platform/fps/camera_animation.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/input_settings.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/npc_facing_components.h"
#include "platform/fps/player_body.h"
#include "platform/fps/player_mover.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/water_volume.h"
#include "platform/fps/world_recenter.h"

namespace fps {

void RegisterCameraSideComponents() {
  // The rig needs the weapon set and the stance as much as the NPCs do.
  RegisterNpcFacingComponents();
  auto& registry = engine::TypeRegistry::Instance();
  // RegisterFpsComponents registers these same types under the same names, so a kind added,
  // dropped or renamed here needs the same change there, or the two entry points will disagree.
  registry.Register<InputSettings>("InputSettings");
  registry.Register<MouseLook>("MouseLook");
  registry.Register<IronSights>("IronSights");
  registry.Register<GunSway>("GunSway");
  registry.Register<CameraAnimation>("CameraAnimation");
  registry.Register<WorldRecenter>("WorldRecenter");
  registry.Register<PlayerBody>("PlayerBody");
  registry.Register<PlayerMover>("PlayerMover");
  registry.Register<WaterVolume>("WaterVolume");
  registry.Register<WalkerViewState>("WalkerViewState");
}

}  // namespace fps
