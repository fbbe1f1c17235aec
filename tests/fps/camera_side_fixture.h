#pragma once
// The framework's camera-side parts on a small range of their own, without the game's camera
// rig: a bare CameraRig stands on the main camera, so the parts find it the way they find the
// game's, and a test plays the rig's part by setting its fields.
//
// The player stands at the origin on a floor, facing +z. A pool of water lies 20 m to the
// right (x 15..25, its surface 2 m up), and a crate on the floor 305 m out.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/camera_animation.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/input_settings.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_body.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_mover.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/water_volume.h"
#include "platform/fps/weapon_set.h"
#include "platform/fps/world_recenter.h"
#include "platform/touch/touch_input.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/player_rig.h"

namespace fpstest {

// The range as a scene: the player and the camera as the game lays them out, but with the bare
// rig, the pivot at eye height, and a world recenter and a teleport spot for the player mover.
inline nlohmann::json CameraSideRange() {
  nlohmann::json objects = nlohmann::json::parse(R"([
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [800, 1, 80], "isStatic": true}]},
  {"name": "Crate", "position": [305, 0.5, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 1], "isStatic": true}]},
  {"name": "Pool", "position": [20, 1, 0],
   "components": [{"type": "BoxCollider", "size": [10, 4, 10], "isTrigger": true},
                  {"type": "WaterVolume", "surfaceHeight": 1}]}
])");
  testsupport::PlayerRig rig;
  rig.cameraPosition = {0, 1.6f, 0};
  rig.cameraComponents = false;
  rig.rig = testsupport::CameraRigKind::Framework;
  nlohmann::json player = rig.Player();
  testsupport::ComponentOf(player, "PlayerMover")["destination"] = "Spot";
  player["components"].push_back({{"type", "WorldRecenter"}});
  objects.push_back(player);
  objects.push_back(nlohmann::json::parse(R"({"name": "Spot", "position": [-6, 0, 8], "rotation": [0, -90, 0]})"));
  objects.push_back(rig.Camera());
  return {{"objects", objects}};
}

class CameraSideTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    // The game's rig derives from this base; here the base stands in for it.
    engine::TypeRegistry::Instance().Register<fps::CameraRig>("CameraRig");
    EngineTest::SetUp();
    WriteScene("CameraSideRange", SceneText());
    Start("CameraSideRange");
  }
  virtual std::string SceneText() const { return CameraSideRange().dump(); }

  template <class T>
  T& On(const char* path) {
    return Get<T>(path);
  }
  fps::CameraRig& rig() { return On<fps::CameraRig>("CameraPivot/Main Camera"); }
  fps::MouseLook& look() { return On<fps::MouseLook>("CameraPivot"); }
  engine::Transform& pivot() { return Object("CameraPivot").transform(); }
  engine::Transform& camera() { return Object("CameraPivot/Main Camera").transform(); }
  engine::Transform& player() { return Object("Player").transform(); }
  engine::Transform& weaponObject() { return Object("CameraPivot/Main Camera/Weapon").transform(); }
  fps::WeaponBehavior& rifle() { return On<fps::WeaponBehavior>("CameraPivot/Main Camera/Weapon/Rifle"); }
  fps::WeaponSet& weapons() { return On<fps::WeaponSet>("CameraPivot/Main Camera/Weapon"); }
  fps::GunSway& gunSway() { return On<fps::GunSway>("CameraPivot/Main Camera/Weapon"); }
  fps::PlayerWalker& walker() { return On<fps::PlayerWalker>("Player"); }
  fps::WalkerStance& stance() { return On<fps::WalkerStance>("Player"); }
  fps::WalkerViewState& view() { return On<fps::WalkerViewState>("Player"); }
  fps::PlayerCharacter& character() { return On<fps::PlayerCharacter>("Player"); }
  fps::InputSettings& input() { return On<fps::InputSettings>("Player"); }
  fps::IronSights& ironSights() { return On<fps::IronSights>("Player"); }
  engine::CharacterController& capsule() { return On<engine::CharacterController>("Player"); }
  touch::TouchInput& controls() { return touch::Input(runtime()); }
  float now() { return static_cast<float>(runtime().clock().time()); }

  void PressFor(touch::Button button, int frames) {
    controls().SetButton(button, true);
    RunFrames(frames);
    controls().SetButton(button, false);
    RunFrames(1);
  }
};

}  // namespace fpstest
