#pragma once
// A small level with the whole camera rig on its real objects: the main camera with the rig and
// its animation controller under the camera pivot (look and camera animation), the player with
// its character, walker, stance, view state, iron sights, input settings, body, mover and
// capsule, the weapon object with its weapon set, gun sway and one rifle, a floor, and a wall
// and a crate that tests switch on in the third-person view's way.
//
// The player stands at the origin facing +z; the third-person view looks over it from behind,
// from 1.4 m above (the scene's offset), so its obstruction sweep starts 1.75 m up.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "camera/camera_control.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/input_settings.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_body.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_mover.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/player_rig.h"

namespace cameratest {

// The range as a scene, the player and the camera as the game lays them out.
inline nlohmann::json CameraRange() {
  nlohmann::json objects = nlohmann::json::parse(R"([
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [80, 1, 80], "isStatic": true}]},
  {"name": "Obstacles", "children": [
    {"name": "Wall", "active": false, "position": [0, 2, -3.55],
     "components": [{"type": "BoxCollider", "size": [8, 4, 0.5], "isStatic": true}]},
    {"name": "Crate", "active": false, "position": [0, 1.75, -2.0],
     "components": [{"type": "BoxCollider", "size": [1, 1, 0.5], "isStatic": true}]}]}
])");
  testsupport::PlayerRig rig;
  rig.rifleReadyTime = 0.5f;
  objects.push_back(rig.Player());
  objects.push_back(rig.Camera());
  return {{"objects", objects}};
}

// The camera range, started and ready for its first frame.
class CameraRangeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    camera::RegisterCameraComponents();
    EngineTest::SetUp();
    WriteScene("CameraRange", SceneText());
    Start("CameraRange");
  }
  // A test may start from another layout.
  virtual std::string SceneText() const { return CameraRange().dump(); }

  // The wall and the crate start switched off.
  engine::SceneObject& Obstacle(const char* name) { return Object("Obstacles").transform().Find(name)->object(); }
  camera::CameraControl& rig() { return *Object("CameraPivot/Main Camera").GetComponent<camera::CameraControl>(); }
  const camera::CameraControlState& state() { return rig().state(); }
  engine::Transform& camera() { return Object("CameraPivot/Main Camera").transform(); }
  engine::Transform& pivot() { return Object("CameraPivot").transform(); }
  engine::Transform& player() { return Object("Player").transform(); }
  fps::MouseLook& look() { return *Object("CameraPivot").GetComponent<fps::MouseLook>(); }
  fps::GunSway& gunSway() { return *Object("CameraPivot/Main Camera/Weapon").GetComponent<fps::GunSway>(); }
  fps::WeaponSet& weapons() { return *Object("CameraPivot/Main Camera/Weapon").GetComponent<fps::WeaponSet>(); }
  fps::WeaponBehavior& rifle() { return *Object("CameraPivot/Main Camera/Weapon/Rifle").GetComponent<fps::WeaponBehavior>(); }
  fps::IronSights& ironSights() { return *Object("Player").GetComponent<fps::IronSights>(); }
  fps::WalkerViewState& walker() { return *Object("Player").GetComponent<fps::WalkerViewState>(); }
  fps::PlayerBody& body() { return *Object("Player").GetComponent<fps::PlayerBody>(); }
  fps::PlayerMover& mover() { return *Object("Player").GetComponent<fps::PlayerMover>(); }
  engine::CharacterController& capsule() { return *Object("Player").GetComponent<engine::CharacterController>(); }
  touch::TouchInput& controls() { return touch::Input(runtime()); }
  float now() { return static_cast<float>(runtime().clock().time()); }

  // The player's hands on the controls.
  void Hold(touch::Button button) { controls().SetButton(button, true); }
  void LetGo(touch::Button button) { controls().SetButton(button, false); }
  // Down for `frames` frames, then up for one.
  void PressFor(touch::Button button, int frames, float frameTime = kFrameTime) {
    Hold(button);
    RunFrames(frames, frameTime);
    LetGo(button);
    RunFrames(1, frameTime);
  }

  // From first person: a press of the toggle, then the view settles at its entry distance.
  void EnterThirdPersonAndSettle() {
    PressFor(touch::Button::CameraToggle, 1);
    RunFrames(240);
  }

  // Drops the player from `height` m onto the floor with the capsule, `frameTime` per frame;
  // returns once the first grounded frame has run.
  void DropPlayer(float height, float frameTime) {
    player().SetPosition({player().position().x, height, player().position().z});
    for (int frame = 0; frame < 200; ++frame) {
      capsule().Move({0, -0.25f, 0});
      RunFrames(1, frameTime);
      if (capsule().isGrounded()) return;
    }
    ADD_FAILURE() << "the player never landed";
  }
};

}  // namespace cameratest
