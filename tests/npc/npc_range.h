#pragma once
// A shooting range for NPC tests: a 60 x 60 m floor with a baked navigation mesh, the NPC
// manager, the main camera with its rig naming the player and the weapon object, and the player
// with a body capsule (2 m, so the player's aim height is 0.5 m) and a lean point. Tests add NPCs
// and other objects as JSON, start the scene with the real physics and navigation services, and
// step frames at 60 per second.
//
// Layers follow the project's plan: floor and walls 0, the player's body 10, the lean point 11,
// NPC bodies 13.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "npc/ai.h"
#include "npc/character_damage.h"
#include "npc/npc_attack.h"
#include "npc/npc_components.h"
#include "npc/npc_registry.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/layers.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"
#include "platform/soldiers/soldier_components.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/npc_camera_rig.h"
#include "tests/support/player_rig.h"

namespace npc_test {

using engine::Vec3;
using nlohmann::json;

constexpr float kPlayerAimHeight = 0.5f;  // 0.25 x the 2 m body capsule

// An NPC object as the scene file gives it: body capsule on the NPC layer, navigation agent,
// animator, damage and attack components, and the agent with `aiFields` on top of its defaults.
inline json Npc(const std::string& name, const Vec3& position, const json& aiFields = json::object(),
                float yawDegrees = 0) {
  json ai = {{"type", "AI"}};
  for (const auto& [key, value] : aiFields.items()) ai[key] = value;
  return {{"name", name},
          {"layer", fps::layers::kNpcBody},
          {"position", {position.x, position.y, position.z}},
          {"rotation", {0, yawDegrees, 0}},
          {"components",
           {{{"type", "NavAgent"}, {"radius", 0.4}, {"height", 1.8}},
            {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
            {{"type", "Animator"}, {"preset", "npc"}},
            {{"type", "CharacterDamage"}},
            {{"type", "NPCAttack"}},
            ai}}};
}

// A box on the level-geometry layer; `isStatic` ones go into the navigation mesh.
inline json Box(const std::string& name, const Vec3& position, const Vec3& size, bool isStatic = false) {
  return {{"name", name},
          {"position", {position.x, position.y, position.z}},
          {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"isStatic", isStatic}}}}};
}

class NpcRangeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    soldiers::RegisterSoldierComponents();
    npc::RegisterNpcComponents();
    testsupport::NpcCameraRig::Register();
    EngineTest::SetUp();
    // A real clip for footsteps and voices.
    std::filesystem::create_directories(config_.contentDir / "sounds");
    std::filesystem::copy_file(testsupport::ProjectContentDir() / "sounds" / "click.wav",
                               config_.contentDir / "sounds" / "step.wav");
  }

  // Writes the range with the player at `playerPosition` and `objects` added, and starts it.
  void StartRange(const std::vector<json>& objects, const Vec3& playerPosition = {0, 0, -20},
                  const json& settings = RangeSettings()) {
    json scene = {{"objects", RangeObjects(playerPosition)}, {"settings", settings}};
    for (const json& object : objects) scene["objects"].push_back(object);
    WriteScene("NpcRange", scene.dump());
    Start("NpcRange");
    ASSERT_NE(runtime().service<engine::NavigationService>()->mesh(), nullptr) << "no navigation mesh";
  }

  static json RangeSettings() {
    return {{"navigation", {{"agentRadius", 0.4}, {"agentHeight", 1.8}, {"agentMaxClimb", 0.4}, {"agentMaxSlope", 45}}}};
  }

  // The range's camera rig is its own (NpcCameraRig), added below.
  static testsupport::PlayerRig RangeRig() { return testsupport::NpcFacingPlayerRig({0, 1.6f, -30}); }

  static json RangeObjects(const Vec3& player) {
    json objects = json::array();
    objects.push_back(Box("Floor", {0, -0.25f, 0}, {60, 0.5f, 60}, true));
    objects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NPCRegistry"}}}}});
    testsupport::PlayerRig rig = RangeRig();
    rig.playerPosition = player;
    json camera = rig.Camera();
    camera["components"].push_back(
        {{"type", "NpcCameraRig"}, {"playerObj", "Player"}, {"weapons", rig.WeaponPath()}});
    objects.push_back(camera);
    objects.push_back(rig.Player());
    return objects;
  }

  // ---- Lookups ---------------------------------------------------------------------------------

  npc::AI& Ai(const std::string& path) { return *Object(path).GetComponent<npc::AI>(); }
  engine::NavAgent& Agent(const std::string& path) { return *Object(path).GetComponent<engine::NavAgent>(); }
  int AnimState(const std::string& path) {
    return Object(path).GetComponent<engine::Animator>()->GetInteger(npc::kAnimStateParameter);
  }
  npc::NPCRegistry& Registry() { return *Object("NPC Manager").GetComponent<npc::NPCRegistry>(); }
  engine::SceneObject& Player() { return Object("Player"); }
  engine::SceneObject& LeanPoint() { return Object("Player/Lean"); }
  fps::WalkerStance& Stance() { return *Player().GetComponent<fps::WalkerStance>(); }
  fps::WeaponBehavior& Rifle() { return *Object("Main Camera/Weapons/Rifle").GetComponent<fps::WeaponBehavior>(); }
  float Now() { return static_cast<float>(runtime().clock().time()); }
  size_t RunningRoutines(const engine::Component& owner) { return runtime().scheduler().RunningCount(&owner); }
  engine::SilentAudio& audio() {
    return static_cast<engine::SilentAudio&>(runtime().service<engine::AudioService>()->system());
  }
  const std::deque<engine::SilentPlayRecord>& Played() { return audio().Played(); }

  // ---- Steps -----------------------------------------------------------------------------------

  // Runs until every listed NPC has been placed by its spawn routine.
  void RunUntilSpawned(const std::vector<std::string>& npcs) {
    const bool spawned = RunUntil(
        [&] {
          for (const std::string& name : npcs) {
            if (Ai(name).spawnTime <= 0) return false;
          }
          return true;
        },
        60);
    ASSERT_TRUE(spawned) << "an NPC did not spawn onto the mesh";
  }
  // Runs past the second after spawning in which the NPCs see nothing.
  void RunUntilSettled(const std::vector<std::string>& npcs) {
    RunUntilSpawned(npcs);
    RunFrames(62);
  }
  // Takes the NPC off its navigation agent and stands it exactly at `position`, facing `yaw`
  // degrees, so that sight lines have exact lengths.
  void Pin(const std::string& npc, const Vec3& position, float yawDegrees = 0) {
    Agent(npc).SetEnabled(false);
    Object(npc).transform().SetPositionAndRotation(position, engine::Euler(0, yawDegrees, 0));
  }
  void PlacePlayer(const Vec3& position) { Player().transform().SetPosition(position); }
  // Ends the NPC's behaviour (idle loop, fight, footsteps) and takes back what it saw, heard and
  // did, so that a test can drive one operation by hand from a known state.
  void Quiet(const std::string& npc) {
    npc::AI& ai = Ai(npc);
    ai.StopAllRoutines();
    ai.DropTarget(true);
    ai.targetEyeHeight = 0;
    ai.targetVisible = false;
    ai.heardPlayer = false;
    ai.heardTarget = false;
    ai.damaged = false;
    ai.pursueTarget = false;
    ai.sightBlocked = false;
    ai.playerIsBehind = false;
    ai.alertTaunt = false;
    ai.timeout = 0;
    ai.attackTime = -16;
    ai.attackFinished = true;
    ai.turning = false;
    ai.cancelRotate = false;
    ai.attackRangeAmt = ai.attackRange;
    ai.lastVisibleTargetPosition = {0, 0, 0};
    ai.WeaponBehaviorComponent = nullptr;
  }
};

}  // namespace npc_test
