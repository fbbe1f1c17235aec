/*
 * Builds the player and its camera as nested scene JSON from the switches in PlayerRig, and edits
 * such JSON afterwards. Player() and Camera() return separate top-level objects that refer to each
 * other only by path strings, so a level that uses those links needs both at the top of its object
 * list. The three path methods spell out the nesting that Camera() produces, and Player() uses
 * them too. ObjectAt finds an object in the finished list, and the component and field helpers
 * then change it in place, so edits have to come before the scene is written out.
 */
#include "tests/support/player_rig.h"

#include <stdexcept>

#include "platform/fps/layers.h"

namespace testsupport {

using nlohmann::json;

namespace {

json Array(const engine::Vec3& v) { return json::array({v.x, v.y, v.z}); }

json Component(std::string_view type) { return json{{"type", type}}; }

// A level object; the position only when it is not the origin, as a scene file leaves it out.
json Object(std::string_view name, const engine::Vec3& position = {0, 0, 0}) {
  // The array is made even when it stays empty, so callers can take a reference to it and push
  // components straight away.
  json object = {{"name", name}};
  if (position != engine::Vec3{0, 0, 0}) object["position"] = Array(position);
  object["components"] = json::array();
  return object;
}

}  // namespace

json PlayerRig::Player() const {
  json player = Object("Player", playerPosition);
  player["tag"] = "Player";
  player["layer"] = fps::layers::kPlayerBody;
  json& parts = player["components"];

  // The centre sits at half the height, so the capsule's bottom rests on the player's origin: 1.8
  // gives a centre of 0.9 and spans 0 to 1.8, 2.0 gives 1.0 and spans 0 to 2.
  const bool controller = capsule == PlayerCapsule::Controller;
  const double height = controller ? 1.8 : 2.0;
  json body = Component(controller ? "CharacterController" : "CapsuleCollider");
  body["radius"] = 0.4;
  body["height"] = height;
  body["center"] = json::array({0, height / 2, 0});
  parts.push_back(body);
  parts.push_back(Component("PlayerWalker"));

  json stance = Component("WalkerStance");
  // These paths name the player itself and the "Lean" child added further down under the same
  // switch. They start at "Player", so the object must stand at the top of the scene.
  if (leanPoint) {
    stance["bodyCapsule"] = "Player";
    stance["leanObject"] = "Player/Lean";
    stance["leanCollider"] = "Player/Lean";
  }
  parts.push_back(stance);

  // The locomotion moves on this frame's controls and the view state reads that move, so with
  // the locomotion the input settings come before it and the view state after.
  if (locomotion) {
    if (controls) parts.push_back(Component("InputSettings"));
    parts.push_back(Component("PlayerLocomotion"));
  }
  if (viewState) parts.push_back(Component("WalkerViewState"));
  if (character) {
    json playerCharacter = Component("PlayerCharacter");
    // The path follows the layout and weapon name, by default "CameraPivot/Main Camera/Weapon", so
    // both must be set before Player() is called and stay the same for Camera().
    if (rigParts) playerCharacter["weaponObject"] = WeaponPath();
    parts.push_back(playerCharacter);
  }
  // Without the locomotion the input settings go after the view state and character. The two
  // conditions exclude each other, so the component is added once at most.
  if (controls && !locomotion) parts.push_back(Component("InputSettings"));

  if (rigParts) {
    parts.push_back(Component("IronSights"));
    json playerBody = Component("PlayerBody");
    playerBody["model"] = "Player/Body";
    parts.push_back(playerBody);
    parts.push_back(Component("PlayerMover"));
    // "children" does not exist before the first push; nlohmann::json creates it as null and turns
    // it into an array on push_back. The lean point below relies on the same, whether or not the
    // body came first.
    player["children"].push_back({{"name", "Body"}, {"active", false}});
  }
  if (leanPoint) {
    json lean = Object("Lean", {0.6f, 1.6f, 0});
    lean["layer"] = fps::layers::kPlayerLean;
    json sphere = Component("SphereCollider");
    sphere["radius"] = 0.15;
    lean["components"].push_back(sphere);
    player["children"].push_back(lean);
  }
  return player;
}

json PlayerRig::Camera() const {
  // The tree is built from the inside out, rifle, weapon, camera, pivot, because push_back stores
  // a copy: a change to a child after it joined its parent would not reach the scene.
  const bool pivot = layout == CameraLayout::Pivot;

  json rifle = Object("Rifle");
  json weaponBehavior = Component("WeaponBehavior");
  if (rifleReadyTime) weaponBehavior["readyTime"] = *rifleReadyTime;
  rifle["components"].push_back(weaponBehavior);

  json weapon = Object(weaponName, pivot ? engine::Vec3{0.2f, -0.2f, 0.4f} : engine::Vec3{0, 0, 0});
  if (pivot) weapon["components"].push_back(Component("GunSway"));
  json weaponSet = Component("WeaponSet");
  weaponSet["currentWeapon"] = RiflePath();
  weapon["components"].push_back(weaponSet);
  weapon["children"].push_back(rifle);

  // With a pivot, the pivot carries cameraPosition and the camera stays at its origin; setting
  // both would apply the offset twice.
  json camera = Object("Main Camera", pivot ? engine::Vec3{0, 0, 0} : cameraPosition);
  camera["tag"] = "MainCamera";
  json& parts = camera["components"];
  if (cameraComponents) {
    parts.push_back(Component("Camera"));
    json animator = Component("Animator");
    animator["controller"] = {{"states", json::array({{{"name", "Idle"}, {"length", 1}, {"loop", true}}})}};
    parts.push_back(animator);
  }
  if (rig == CameraRigKind::Framework) {
    json cameraRig = Component("CameraRig");
    cameraRig["playerObj"] = "Player";
    parts.push_back(cameraRig);
  } else if (rig == CameraRigKind::Game) {
    json control = Component("CameraControl");
    control["playerObj"] = "Player";
    control["offset"] = json::array({0, 1.4});
    control["clipMask"] = 1;
    parts.push_back(control);
  }
  camera["children"].push_back(weapon);
  if (!pivot) return camera;

  json cameraPivot = Object("CameraPivot", cameraPosition);
  cameraPivot["components"].push_back(Component("MouseLook"));
  cameraPivot["components"].push_back(Component("CameraAnimation"));
  cameraPivot["children"].push_back(camera);
  return cameraPivot;
}

// These names repeat the ones Camera() gives its objects, so a rename there has to be made here as
// well. The Bare layout with "Weapons" gives "Main Camera/Weapons/Rifle".
std::string PlayerRig::MainCameraPath() const {
  return layout == CameraLayout::Pivot ? "CameraPivot/Main Camera" : "Main Camera";
}

std::string PlayerRig::WeaponPath() const { return MainCameraPath() + "/" + weaponName; }

std::string PlayerRig::RiflePath() const { return WeaponPath() + "/Rifle"; }

// Walks one name per level: "CameraPivot/Main Camera" first looks for "CameraPivot" in the list,
// then for "Main Camera" in its children. Among equal names the first wins, and a trailing slash
// is ignored. The result points into the caller's JSON, so adding or removing objects in the
// arrays above it can leave it dangling.
json& ObjectAt(json& objects, std::string_view path) {
  const std::runtime_error missing("no object '" + std::string(path) + "' in the scene");
  if (path.empty()) throw missing;
  json* level = &objects;
  json* found = nullptr;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    found = nullptr;
    if (level && level->is_array()) {
      for (json& object : *level) {
        if (object.value("name", "") == name) {
          found = &object;
          break;
        }
      }
    }
    if (!found) throw missing;
    // A childless object leaves no level to search, so any name still left in the path ends in the
    // throw above.
    level = found->contains("children") ? &(*found)["children"] : nullptr;
  }
  return *found;
}

json& ComponentOf(json& object, std::string_view type) {
  if (object.contains("components")) {
    for (json& component : object["components"]) {
      if (component.value("type", "") == type) return component;
    }
  }
  throw std::runtime_error("no " + std::string(type) + " on '" + object.value("name", "") + "'");
}

// ComponentOf throws when the type is absent, so the loop below always meets its match. It
// compares addresses to turn the reference into the index that erase needs, and returns at once
// because erasing shifts the later components.
void RemoveComponent(json& object, std::string_view type) {
  json& found = ComponentOf(object, type);
  json& parts = object["components"];
  for (size_t i = 0; i < parts.size(); ++i) {
    if (&parts[i] == &found) {
      parts.erase(i);
      return;
    }
  }
}

void RemoveField(json& component, std::string_view field) {
  // Erasing by key returns how many entries went. Zero means a misspelt or already removed field,
  // which would otherwise leave the scene silently unchanged.
  if (component.erase(std::string(field)) == 0) {
    throw std::runtime_error("the " + component.value("type", "component") + " sets no " + std::string(field));
  }
}

// The character component stays on by default, but with rigParts off it names no weapon object.
// The locomotion stays off by default as well.
PlayerRig NpcFacingPlayerRig(const engine::Vec3& cameraPosition) {
  PlayerRig rig;
  rig.capsule = PlayerCapsule::Collider;
  rig.controls = false;
  rig.viewState = false;
  rig.rigParts = false;
  rig.leanPoint = true;
  rig.layout = CameraLayout::Bare;
  rig.cameraPosition = cameraPosition;
  rig.cameraComponents = false;
  rig.rig = CameraRigKind::None;
  rig.weaponName = "Weapons";
  return rig;
}

}  // namespace testsupport
