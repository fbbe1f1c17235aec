// A whole level of NPCs that behave: 50 allies following the player and 200 hostile NPCs of two
// sides patrolling and standing watch, all navigation agents on a baked mesh, fighting whoever
// they meet, for 600 frames at 60 a second. Reported in the same run: the frame cost per NPC,
// and the shares of the frame spent in the navigation crowd, in the NPCs' ray queries and in
// the registry's closest-target search.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "npc/ai.h"
#include "npc/behaviour_costs.h"
#include "npc/npc_attack.h"
#include "npc/npc_components.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/audio_system.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/core/reflection.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/layers.h"
#include "tests/support/player_rig.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kAllies = 50;
constexpr int kHostiles = 200;
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;

// Times the navigation crowd: one service just before the navigation service's after-update
// step starts the watch, one just after stops it.
struct CrowdWatch {
  Clock::time_point started;
  double seconds = 0;
};
class CrowdWatchStart final : public engine::EngineService {
 public:
  explicit CrowdWatchStart(CrowdWatch& watch) : watch_(watch) {}
  const char* name() const override { return "crowd watch start"; }
  void AfterUpdate(engine::Runtime&) override { watch_.started = Clock::now(); }

 private:
  CrowdWatch& watch_;
};
class CrowdWatchStop final : public engine::EngineService {
 public:
  explicit CrowdWatchStop(CrowdWatch& watch) : watch_(watch) {}
  const char* name() const override { return "crowd watch stop"; }
  void AfterUpdate(engine::Runtime&) override {
    watch_.seconds += std::chrono::duration<double>(Clock::now() - watch_.started).count();
  }

 private:
  CrowdWatch& watch_;
};

// The camera rig as the NPCs read it: the player object and the weapon object, known from its
// creation on.
class BattleCameraRig : public fps::CameraRig {
 public:
  engine::Ref<engine::SceneObject> weapons;
  static void Describe(engine::Describer<BattleCameraRig>& d) {
    d.Inherit<fps::CameraRig>();
    d.Field("weapons", &BattleCameraRig::weapons);
  }

 protected:
  void OnCreated() override {
    weaponObj = weapons;
    mainCameraObj = &object();
  }
};

json Npc(const std::string& name, float x, float z, json ai) {
  ai["type"] = "AI";
  return {{"name", name},
          {"layer", fps::layers::kNpcBody},
          {"position", {x, 0, z}},
          {"components",
           {{{"type", "NavAgent"}, {"radius", 0.4}, {"height", 1.8}},
            {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
            {{"type", "Animator"}, {"preset", "npc"}},
            {{"type", "CharacterDamage"}, {"hitPoints", 400}},
            {{"type", "NPCAttack"}, {"damage", 2}},
            ai}}};
}

json Box(const std::string& name, float x, float z, float width, float depth) {
  return {{"name", name},
          {"position", {x, 1.1, z}},
          {"components", {{{"type", "BoxCollider"}, {"size", {width, 2.2, depth}}, {"isStatic", true}}}}};
}

// The level: a 160 m square field with rows of cover, the allies round the player in the
// middle, the two hostile sides in the north and the south, half of them patrolling routes
// across the field and half keeping watch.
json Level() {
  json objects = json::array();
  objects.push_back({{"name", "Floor"},
                     {"position", {0, -0.25, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {160, 0.5, 160}}, {"isStatic", true}}}}});
  for (int i = 0; i < 24; ++i) {
    const float x = -66 + 12.0f * static_cast<float>(i % 12);
    const float z = i < 12 ? -22 : 22;
    objects.push_back(Box("Cover" + std::to_string(i), x, z, 6, 0.6f));
  }
  objects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NPCRegistry"}}}}});

  testsupport::PlayerRig rig;
  rig.capsule = testsupport::PlayerCapsule::Collider;
  rig.controls = false;
  rig.viewState = false;
  rig.rigParts = false;
  rig.leanPoint = true;
  rig.layout = testsupport::CameraLayout::Bare;
  rig.cameraPosition = {0, 1.6f, 0};
  rig.cameraComponents = false;
  rig.rig = testsupport::CameraRigKind::None;
  rig.weaponName = "Weapons";
  json player = rig.Player();
  for (json& component : player["components"]) {
    if (component["type"] == "PlayerCharacter") component["hitPoints"] = 1e9;  // it outlives the run
  }
  objects.push_back(player);
  json camera = rig.Camera();
  camera["components"].push_back({{"type", "BattleCameraRig"}, {"playerObj", "Player"}, {"weapons", rig.WeaponPath()}});
  objects.push_back(camera);

  for (int i = 0; i < kAllies; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kAllies;
    const float radius = 4.0f + static_cast<float>(i % 5) * 2.0f;
    objects.push_back(Npc("Ally" + std::to_string(i), radius * std::cos(angle), radius * std::sin(angle),
                          {{"factionNum", 1}, {"followOnUse", true}, {"followPlayer", true}}));
  }
  for (int i = 0; i < kHostiles; ++i) {
    const bool north = i % 2 == 0;
    const int n = i / 2;
    const float x = -70 + 7.0f * static_cast<float>(n % 20);
    const float z = (north ? 1.0f : -1.0f) * (40 + 6.0f * static_cast<float>(n / 20));
    json ai = {{"factionNum", north ? 2 : 3}};
    if (n % 2 == 0) {
      const std::string route = "Route" + std::to_string(i);
      json waypoints = json::array();
      for (int w = 0; w < 3; ++w) {
        const float wz = north ? z - 12.0f * static_cast<float>(w) : z + 12.0f * static_cast<float>(w);
        waypoints.push_back({{"name", "P" + std::to_string(w)}, {"position", {x, 0, wz}}});
      }
      objects.push_back({{"name", route}, {"components", {{{"type", "WaypointGroup"}}}}, {"children", waypoints}});
      ai["waypointGroup"] = route;
    }
    objects.push_back(Npc("Hostile" + std::to_string(i), x, z, ai));
  }
  return {{"objects", objects},
          {"settings",
           {{"navigation",
             {{"agentRadius", 0.4}, {"agentHeight", 1.8}, {"agentMaxClimb", 0.4}, {"agentMaxSlope", 45}, {"cellSize", 0.3}}}}}};
}

void NpcBattle(benchmark::State& state) {
  testsupport::TempFolder content("squadfire-bench-npc");
  std::filesystem::create_directories(content.path() / "scenes");
  std::ofstream(content.path() / "scenes" / "Battle.json") << Level().dump();

  engine::RegisterEngineComponents();
  fps::RegisterFpsComponents();
  npc::RegisterNpcComponents();
  engine::TypeRegistry::Instance().Register<BattleCameraRig>("BattleCameraRig");
  engine::Runtime runtime(benchsupport::QuietRuntimeConfig(content.path()));
  CrowdWatch crowd;
  runtime.AddService(std::make_unique<engine::PhysicsService>());
  runtime.AddService(std::make_unique<CrowdWatchStart>(crowd));
  runtime.AddService(std::make_unique<engine::NavigationService>(runtime));
  runtime.AddService(std::make_unique<CrowdWatchStop>(crowd));
  runtime.AddService(std::make_unique<engine::AudioService>(
      runtime, engine::CreateAudioSystem(runtime.log(), engine::AudioBackendChoice::Silent)));
  const std::string problem = runtime.StartScene("Battle");
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }

  npc::BehaviourCosts& costs = npc::Costs();
  double frameSeconds = 0;
  for (auto _ : state) {
    costs = {};
    costs.enabled = true;
    crowd.seconds = 0;
    const Clock::time_point started = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) runtime.Frame(kFrame);
    frameSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    costs.enabled = false;
  }
  const int npcs = kAllies + kHostiles;
  // That they behaved: how many stood on the mesh, and how many fired.
  int placed = 0;
  int fired = 0;
  for (npc::AI* agent : runtime.FindObjectsOfType<npc::AI>()) {
    placed += agent->spawnTime > 0;
    const npc::NPCAttack* attack = agent->GetComponent<npc::NPCAttack>();
    fired += attack && attack->lastFireTime > 0;
  }
  state.counters["npcs_placed"] = placed;
  state.counters["npcs_that_fired"] = fired;
  state.counters["us_per_npc_frame"] = 1e6 * frameSeconds / kFrames / npcs;
  state.counters["ms_per_frame"] = 1e3 * frameSeconds / kFrames;
  state.counters["crowd_share"] = crowd.seconds / frameSeconds;
  state.counters["ray_share"] = costs.rayQuerySeconds / frameSeconds;
  state.counters["registry_share"] = costs.registrySearchSeconds / frameSeconds;
  state.counters["rays_per_frame"] = static_cast<double>(costs.rayQueries) / kFrames;
  state.counters["searches_per_frame"] = static_cast<double>(costs.registrySearches) / kFrames;
}

BENCHMARK(NpcBattle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
