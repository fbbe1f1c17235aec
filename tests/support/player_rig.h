#pragma once
// The player and its camera as scene objects, for the small levels the tests and benchmarks
// build: the player with its capsule, walker and stance and the parts a level asks for, and the
// main camera holding the weapon object with one rifle. It all comes out as scene JSON, so a
// level places it among its own objects, and a test can still change a field or take a part out
// before it writes the scene.
//
//   testsupport::PlayerRig rig;   // as the game lays it out: pivot, camera, the game's rig
//   json objects = json::parse(R"([... the level ...])");
//   objects.push_back(rig.Player());
//   objects.push_back(rig.Camera());

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/math/math.h"

namespace testsupport {

// The player's body capsule, 0.4 m in radius, standing on the player's feet.
enum class PlayerCapsule {
  Controller,  // a CharacterController 1.8 m tall, which walks and falls
  Collider,    // a still CapsuleCollider 2 m tall, which NPCs see and shoot at
};

enum class CameraLayout {
  // "CameraPivot" (mouse look, camera animation) over "Main Camera", which holds the weapon
  // object 0.2 m right, 0.2 m down and 0.4 m ahead, with its gun sway: the game's layout.
  Pivot,
  // "Main Camera" on its own at the top, the weapon object at its origin without sway: all the
  // NPCs read of the rig.
  Bare,
};

// The rig component on the main camera.
enum class CameraRigKind {
  None,       // none: the level measures without one, or adds a rig of its own
  Framework,  // the framework's bare CameraRig naming the player; the test plays the rig's part
  Game,       // the game's CameraControl: 1.4 m above the player, its sweep stopped by layer 0
};

struct PlayerRig {
  // ---- The player: "Player", tagged Player, on the player-body layer ----
  engine::Vec3 playerPosition{0, 0, 0};
  PlayerCapsule capsule = PlayerCapsule::Controller;
  bool controls = true;     // InputSettings: the touch controls drive the walker, stance and weapon
  bool locomotion = false;  // PlayerLocomotion: the player walks from the controls
  bool viewState = true;    // WalkerViewState
  bool character = true;    // PlayerCharacter
  // What the camera rig needs on the player: iron sights, the player body (its model an inactive
  // "Body" child), the player mover, and the character naming the weapon object.
  bool rigParts = true;
  // A "Lean" point on the lean layer, 0.6 m right and 1.6 m up with a 0.15 m sphere, which the
  // stance leans out; the stance then names it and the body capsule.
  bool leanPoint = false;

  // ---- The camera ----
  CameraLayout layout = CameraLayout::Pivot;
  engine::Vec3 cameraPosition{0, 0, 0};  // of the pivot, or of the main camera without one
  bool cameraComponents = true;          // the Camera, and an Animator with one looping idle state
  CameraRigKind rig = CameraRigKind::Game;
  std::string weaponName = "Weapon";
  std::optional<float> rifleReadyTime;  // unset: the rifle's default

  nlohmann::json Player() const;
  // The pivot with the main camera under it, or the lone main camera.
  nlohmann::json Camera() const;

  std::string MainCameraPath() const;
  std::string WeaponPath() const;
  std::string RiflePath() const;
};

// What the NPCs see of the player and its camera: the body capsule and lean point, and a bare
// camera at `cameraPosition` holding the "Weapons" object, with no controls, view parts or rig
// (scenes that need one add the NPC-facing rig of npc_camera_rig.h).
PlayerRig NpcFacingPlayerRig(const engine::Vec3& cameraPosition);

// For changing a built scene. The object at `path` ("CameraPivot/Main Camera") among a scene's
// objects, and the first component of a kind on an object; both throw, naming what is missing.
nlohmann::json& ObjectAt(nlohmann::json& objects, std::string_view path);
nlohmann::json& ComponentOf(nlohmann::json& object, std::string_view type);
void RemoveComponent(nlohmann::json& object, std::string_view type);
// Takes a field out of a component; throws when the component does not set it.
void RemoveField(nlohmann::json& component, std::string_view field);

}  // namespace testsupport
