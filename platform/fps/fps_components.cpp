#include "platform/fps/fps_components.h"

#include "platform/engine/core/reflection.h"
#include "platform/fps/camera_animation.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/crosshair.h"
#include "platform/fps/gun_fire.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/hit_feedback.h"
#include "platform/fps/hit_marker.h"
#include "platform/fps/hud_readouts.h"
#include "platform/fps/input_settings.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_body.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_locomotion.h"
#include "platform/fps/player_mover.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/view_model.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/water_volume.h"
#include "platform/fps/weapon_hud.h"
#include "platform/fps/weapon_set.h"
#include "platform/fps/world_recenter.h"

namespace fps {

void RegisterFpsComponents() {
  auto& registry = engine::TypeRegistry::Instance();

  // The player side: the character, its input and how it walks.
  registry.Register<PlayerCharacter>("PlayerCharacter");
  registry.Register<PlayerWalker>("PlayerWalker");
  registry.Register<PlayerLocomotion>("PlayerLocomotion");

  // The camera side: what the camera rig reads and drives, and what moves or shows the player.
  registry.Register<InputSettings>("InputSettings");
  registry.Register<MouseLook>("MouseLook");
  registry.Register<IronSights>("IronSights");
  registry.Register<GunSway>("GunSway");
  registry.Register<ViewModel>("ViewModel");
  registry.Register<CameraAnimation>("CameraAnimation");
  registry.Register<WorldRecenter>("WorldRecenter");
  registry.Register<PlayerBody>("PlayerBody");
  registry.Register<PlayerMover>("PlayerMover");
  registry.Register<WaterVolume>("WaterVolume");
  registry.Register<WalkerViewState>("WalkerViewState");

  // Facing the NPCs: the stance they see and the weapons they check (the rig needs them too).
  registry.Register<WalkerStance>("WalkerStance");
  registry.Register<WeaponSet>("WeaponSet");
  registry.Register<WeaponBehavior>("WeaponBehavior");
  registry.Register<GunFire>("GunFire");
  // The HUD's side of the gun: the hit marker at the crosshair.
  registry.Register<HitMarker>("HitMarker");
  registry.Register<WeaponNameLabel>("WeaponNameLabel");
  // The rest of the HUD's view of the fight: crosshair, numbers, what the hits show.
  registry.Register<Crosshair>("Crosshair");
  registry.Register<AmmoReadout>("AmmoReadout");
  registry.Register<HealthReadout>("HealthReadout");
  registry.Register<PlayerHitFeedback>("PlayerHitFeedback");
  registry.Register<KillConfirmation>("KillConfirmation");
  SubscribeCombat(&ShowCombatOnHud);
}

}  // namespace fps
