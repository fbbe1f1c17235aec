#pragma once
// A small yard for the soldiers' tests: a 60 x 60 m floor with a baked navigation mesh, the
// player (a still 2 m body capsule, so its aim point is 1 m up, with the weapon set holding one
// rifle), and soldiers added as JSON. The real physics and navigation services run; frames step
// at 60 per second.
//
// Layers follow the project's plan: floor and walls 0, the player's body 10, soldiers 20.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/layers.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"
#include "platform/minimap/minimap.h"
#include "platform/soldiers/enemy_soldier.h"
#include "platform/soldiers/soldier_ai.h"
#include "platform/soldiers/soldier_components.h"
#include "platform/soldiers/soldier_health.h"
#include "tests/support/engine_fixture.h"

namespace soldiers_test {

using engine::Vec3;
using nlohmann::json;

inline json Array(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

// A soldier as a level places it: body capsule on the soldier layer, navigation agent, health,
// controller with `aiFields` over its defaults, and the soldier itself.
inline json Soldier(const std::string& name, const Vec3& position, float yawDegrees = 0,
                    const json& aiFields = json::object()) {
  json ai = {{"type", "SoldierAI"}};
  for (const auto& [key, value] : aiFields.items()) ai[key] = value;
  return {{"name", name},
          {"layer", fps::layers::kSoldierBody},
          {"position", Array(position)},
          {"rotation", {0, yawDegrees, 0}},
          {"components",
           {{{"type", "NavAgent"}, {"radius", 0.4}, {"height", 1.8}},
            {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
            {{"type", "SoldierHealth"}, {"health", 100}},
            ai,
            {{"type", "EnemySoldier"}}}}};
}

// A wall on the level-geometry layer, baked into the navigation mesh.
inline json Wall(const std::string& name, const Vec3& position, const Vec3& size) {
  return {{"name", name},
          {"position", Array(position)},
          {"components", {{{"type", "BoxCollider"}, {"size", Array(size)}, {"isStatic", true}}}}};
}

// An empty object marking a patrol point.
inline json Marker(const std::string& name, const Vec3& position) {
  return {{"name", name}, {"position", Array(position)}};
}

class SoldierRangeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    minimap::RegisterMinimapComponents();
    soldiers::RegisterSoldierComponents();
    EngineTest::SetUp();
  }

  // Writes the yard with the player at `player` and `objects` added, and starts it.
  void StartYard(const std::vector<json>& objects, const Vec3& player) {
    json scene = {{"objects", json::array()},
                  {"settings",
                   {{"navigation",
                     {{"agentRadius", 0.4}, {"agentHeight", 1.8}, {"agentMaxClimb", 0.4}, {"agentMaxSlope", 45}}}}}};
    scene["objects"].push_back(Wall("Floor", {0, -0.25f, 0}, {60, 0.5f, 60}));
    scene["objects"].push_back(PlayerObject(player));
    scene["objects"].push_back(WeaponsObject());
    for (const json& object : objects) scene["objects"].push_back(object);
    WriteScene("Yard", scene.dump());
    Start("Yard");
    ASSERT_NE(runtime().service<engine::NavigationService>()->mesh(), nullptr) << "no navigation mesh";
  }

  static json PlayerObject(const Vec3& position) {
    return {{"name", "Player"},
            {"tag", "Player"},
            {"layer", fps::layers::kPlayerBody},
            {"position", Array(position)},
            {"components",
             {{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 2.0}, {"center", {0, 1.0, 0}}},
              {{"type", "PlayerWalker"}},
              {{"type", "WalkerStance"}, {"bodyCapsule", "Player"}},
              {{"type", "PlayerCharacter"}, {"weaponObject", "Weapons"}}}}};
  }
  static json WeaponsObject() {
    return {{"name", "Weapons"},
            {"components", {{{"type", "WeaponSet"}, {"currentWeapon", "Weapons/Rifle"}}}},
            {"children", {{{"name", "Rifle"}, {"components", {{{"type", "WeaponBehavior"}, {"haveWeapon", true}}}}}}}};
  }

  soldiers::SoldierAI& Ai(const std::string& soldier) { return Get<soldiers::SoldierAI>(soldier); }
  engine::NavAgent& Agent(const std::string& soldier) { return Get<engine::NavAgent>(soldier); }
  fps::PlayerCharacter& Character() { return Get<fps::PlayerCharacter>("Player"); }
  fps::WeaponBehavior& Rifle() { return Get<fps::WeaponBehavior>("Weapons/Rifle"); }
  engine::SceneObject& Player() { return Object("Player"); }
  float Now() { return static_cast<float>(runtime().clock().time()); }

  // The player pulls the trigger now.
  void PlayerFires() { Rifle().StartFiring(); }
  // Runs `seconds` of game time.
  void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds / kFrameTime + 0.5f)); }
  // How far (degrees) the soldier's facing is off the direction to `point`, on the ground plane.
  float FacingError(const std::string& soldier, const Vec3& point) {
    const engine::Transform& body = Object(soldier).transform();
    Vec3 to = point - body.position();
    to.y = 0;
    Vec3 forward = body.forward();
    forward.y = 0;
    return engine::Angle(forward, to);
  }
};

}  // namespace soldiers_test
