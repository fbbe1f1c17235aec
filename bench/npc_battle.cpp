// A whole level of NPCs that behave: 50 allies following the player and 200 hostile NPCs of two
// sides patrolling and standing watch, all navigation agents on a baked mesh, fighting whoever
// they meet, for 600 frames at 60 a second. Reported in the same run: the frame cost per NPC,
// and the shares of the frame spent in the navigation crowd, in the NPCs' ray queries and in
// the registry's closest-target search.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"

#include <DetourCrowd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <thread>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "npc/ai.h"
#include "npc/behaviour_costs.h"
#include "npc/npc_attack.h"
#include "npc/npc_components.h"
#include "npc/npc_registry.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/audio_system.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/core/reflection.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/layers.h"
#include "tests/support/npc_camera_rig.h"
#include "tests/support/player_rig.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::Vec3;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A battle's size: its NPCs and the field they stand on.
struct BattleShape {
  int allies;
  int hostiles;
  float field;       // m, the square's side
  int columns;       // hostiles per row
  float spacing;     // m between hostiles in a row
  float frontline;   // m from the middle to each side's first row
};
constexpr BattleShape kBattle{50, 200, 160, 20, 7, 40};
// 1,000 NPCs over a 200 m square.
constexpr BattleShape kBigBattle{100, 900, 200, 40, 4.5f, 30};
constexpr int kAllies = kBattle.allies;
constexpr int kHostiles = kBattle.hostiles;
constexpr int kFrames = 600;
constexpr int kWarmUpFrames = 120;  // spawned, spread out and fighting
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
json Level(const BattleShape& shape = kBattle) {
  json objects = json::array();
  objects.push_back(
      {{"name", "Floor"},
       {"position", {0, -0.25, 0}},
       {"components", {{{"type", "BoxCollider"}, {"size", {shape.field, 0.5, shape.field}}, {"isStatic", true}}}}});
  for (int i = 0; i < 24; ++i) {
    const float x = -66 + 12.0f * static_cast<float>(i % 12);
    const float z = i < 12 ? -22 : 22;
    objects.push_back(Box("Cover" + std::to_string(i), x, z, 6, 0.6f));
  }
  objects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NPCRegistry"}}}}});

  const testsupport::PlayerRig rig = testsupport::NpcFacingPlayerRig({0, 1.6f, 0});
  json player = rig.Player();
  for (json& component : player["components"]) {
    if (component["type"] == "PlayerCharacter") component["hitPoints"] = 1e9;  // it outlives the run
  }
  objects.push_back(player);
  json camera = rig.Camera();
  camera["components"].push_back({{"type", "NpcCameraRig"}, {"playerObj", "Player"}, {"weapons", rig.WeaponPath()}});
  objects.push_back(camera);

  for (int i = 0; i < shape.allies; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(shape.allies);
    const float radius = 4.0f + static_cast<float>(i % 5) * 2.0f;
    objects.push_back(Npc("Ally" + std::to_string(i), radius * std::cos(angle), radius * std::sin(angle),
                          {{"factionNum", 1}, {"followOnUse", true}, {"followPlayer", true}}));
  }
  for (int i = 0; i < shape.hostiles; ++i) {
    const bool north = i % 2 == 0;
    const int n = i / 2;
    const float x = -0.5f * shape.spacing * static_cast<float>(shape.columns) +
                    shape.spacing * static_cast<float>(n % shape.columns);
    const float z = (north ? 1.0f : -1.0f) * (shape.frontline + 6.0f * static_cast<float>(n / shape.columns));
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
  testsupport::NpcCameraRig::Register();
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

// A battle of `shape` started headless, for the paired benchmarks below.
class Battle {
 public:
  // `workers` threads help move the crowd (0: the benchmark's thread alone).
  explicit Battle(const BattleShape& shape, int workers = 0) : content_("squadfire-bench-battle") {
    std::filesystem::create_directories(content_.path() / "scenes");
    std::ofstream(content_.path() / "scenes" / "Battle.json") << Level(shape).dump();
    engine::RegisterEngineComponents();
    fps::RegisterFpsComponents();
    npc::RegisterNpcComponents();
    testsupport::NpcCameraRig::Register();
    runtime_ = std::make_unique<engine::Runtime>(benchsupport::QuietRuntimeConfig(content_.path()));
    engine::NavCrowdSettings crowd = engine::NavigationService::DefaultCrowdSettings();
    crowd.maxAgents = std::max(crowd.maxAgents, shape.allies + shape.hostiles + 16);
    crowd.workerThreads = workers;
    runtime_->AddService(std::make_unique<engine::PhysicsService>());
    runtime_->AddService(std::make_unique<CrowdWatchStart>(crowdWatch_));
    runtime_->AddService(std::make_unique<engine::NavigationService>(*runtime_, crowd));
    runtime_->AddService(std::make_unique<CrowdWatchStop>(crowdWatch_));
    runtime_->AddService(std::make_unique<engine::AudioService>(
        *runtime_, engine::CreateAudioSystem(runtime_->log(), engine::AudioBackendChoice::Silent)));
    problem_ = runtime_->StartScene("Battle");
  }

  // Runs the warm-up frames; false, with the benchmark skipped, when the scene did not start.
  bool WarmUp(benchmark::State& state) {
    if (!problem_.empty()) {
      state.SkipWithError(problem_.c_str());
      return false;
    }
    Frames(kWarmUpFrames);
    return true;
  }
  // Seconds spent moving the crowd since the last call.
  double TakeCrowdSeconds() { return std::exchange(crowdWatch_.seconds, 0.0); }
  engine::Runtime& runtime() { return *runtime_; }
  engine::NavigationService& navigation() { return *runtime_->service<engine::NavigationService>(); }
  void Frames(int count) {
    for (int frame = 0; frame < count; ++frame) runtime_->Frame(kFrame);
  }
  // The NPCs at each steering level in the last frame, and those that waited for their turn.
  void CountLevels(benchmark::State& state) {
    int levels[3] = {0, 0, 0};
    int deferred = 0;
    const engine::NavCrowd& crowd = *navigation().crowd();
    for (npc::AI* agent : runtime_->FindObjectsOfType<npc::AI>()) {
      if (const auto* nav = agent->GetComponent<engine::NavAgent>()) {
        ++levels[static_cast<int>(crowd.Steering(nav->id()))];
        deferred += crowd.Deferred(nav->id());
      }
    }
    state.counters["full"] = levels[0];
    state.counters["reduced"] = levels[1];
    state.counters["distant"] = levels[2];
    state.counters["deferred"] = deferred;
    state.counters["step_passes"] = crowd.StepPasses();
  }
  // How many NPCs stand on the mesh, and how many fired: that they behaved.
  void CountBehaviour(benchmark::State& state) {
    int placed = 0;
    int fired = 0;
    for (npc::AI* agent : runtime_->FindObjectsOfType<npc::AI>()) {
      placed += agent->spawnTime > 0;
      const npc::NPCAttack* attack = agent->GetComponent<npc::NPCAttack>();
      fired += attack && attack->lastFireTime > 0;
    }
    state.counters["npcs_placed"] = placed;
    state.counters["npcs_that_fired"] = fired;
  }

 private:
  testsupport::TempFolder content_;
  CrowdWatch crowdWatch_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::string problem_;
};

constexpr int kFramesPerRun = 30;

// The same battle with the crowd's distance levels on and off, alternating runs of 30 frames in
// one loop: the levels' cost over full quality everywhere.
void NpcBattleDistanceLevels(benchmark::State& state) {
  Battle battle(kBattle);
  if (!battle.WarmUp(state)) return;
  benchsupport::PairedTimer timer;
  // The crowd's part of each side's frames (read from the crowd watch, which runs either way).
  double crowdOn = 0;
  double crowdOff = 0;
  battle.TakeCrowdSeconds();
  for (auto _ : state) {
    timer.Run(
        [&] {
          battle.navigation().SetDistanceLevels(true);
          battle.Frames(kFramesPerRun);
          crowdOn += battle.TakeCrowdSeconds();
        },
        [&] {
          battle.navigation().SetDistanceLevels(false);
          battle.Frames(kFramesPerRun);
          crowdOff += battle.TakeCrowdSeconds();
        });
  }
  timer.Report(state, kFramesPerRun, 0.5);
  const double frames = static_cast<double>(state.iterations()) * kFramesPerRun;
  state.counters["crowd_on_us"] = 1e6 * crowdOn / frames;
  state.counters["crowd_off_us"] = 1e6 * crowdOff / frames;
  battle.navigation().SetDistanceLevels(true);
  battle.Frames(1);
  battle.CountLevels(state);
  battle.CountBehaviour(state);
  state.SetLabel("battle frame (50 allies, 200 hostiles), distance levels on vs off");
}
BENCHMARK(NpcBattleDistanceLevels)->Iterations(20)->Unit(benchmark::kMillisecond);

// The lowest the distance levels could bring NpcBattleDistanceLevels: a copy of the battle, at
// the middle of that benchmark's span, with every NPC the crowd puts at the distant level taken
// out (not there at all: no steps, no behaviour), against the whole battle, both at full quality,
// in one loop. What is left is the work the levels must leave as it is near the player.
void NpcBattleNearFloor(benchmark::State& state) {
  Battle whole(kBattle);
  Battle nearOnly(kBattle);
  if (!whole.WarmUp(state) || !nearOnly.WarmUp(state)) return;
  // NpcBattleDistanceLevels times 1,200 frames after the warm-up, 600 a side.
  constexpr int kMiddle = 600;
  whole.navigation().SetDistanceLevels(true);
  nearOnly.navigation().SetDistanceLevels(true);
  whole.Frames(kMiddle);
  nearOnly.Frames(kMiddle);
  const engine::NavCrowd& crowd = *nearOnly.navigation().crowd();
  int left = 0;
  for (npc::AI* agent : nearOnly.runtime().FindObjectsOfType<npc::AI>()) {
    const auto* nav = agent->GetComponent<engine::NavAgent>();
    if (nav && crowd.Steering(nav->id()) == engine::NavSteering::Distant) {
      agent->object().SetActive(false);
    } else {
      ++left;
    }
  }
  whole.navigation().SetDistanceLevels(false);
  nearOnly.navigation().SetDistanceLevels(false);
  benchsupport::PairedTimer timer;
  for (auto _ : state) {
    timer.Run([&] { nearOnly.Frames(kFramesPerRun); }, [&] { whole.Frames(kFramesPerRun); });
  }
  timer.Report(state, kFramesPerRun);
  state.counters["npcs_left"] = left;
  state.SetLabel("floor: the battle's near NPCs alone vs the whole battle, both at full quality");
}
BENCHMARK(NpcBattleNearFloor)->Iterations(20)->Unit(benchmark::kMillisecond);

// A bare Detour crowd holding the battle's agents at Detour's default quality (every steering
// option, its default avoidance), sent where the battle's agents are sent.
class BareCrowd {
 public:
  // Detour's getAgent is not marked const, though it only reads.
  explicit BareCrowd(engine::NavigationService& navigation)
      : source_(const_cast<dtCrowd&>(navigation.crowd()->Detour())) {
    crowd_ = dtAllocCrowd();
    const int capacity = source_.getAgentCount();
    crowd_->init(capacity, 1.0f, &navigation.mesh()->Detour());
    mirror_.assign(static_cast<size_t>(capacity), -1);
    lastTarget_.assign(static_cast<size_t>(capacity), 0);
    for (int i = 0; i < capacity; ++i) {
      const dtCrowdAgent* agent = source_.getAgent(i);
      if (!agent || !agent->active) continue;
      dtCrowdAgentParams params = agent->params;
      params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                           DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      params.obstacleAvoidanceType = 0;
      mirror_[static_cast<size_t>(i)] = crowd_->addAgent(agent->npos, &params);
    }
    FollowTargets();
  }
  ~BareCrowd() { dtFreeCrowd(crowd_); }
  BareCrowd(const BareCrowd&) = delete;
  BareCrowd& operator=(const BareCrowd&) = delete;

  // Gives each agent the battle agent's current target when it changed (outside the timing).
  void FollowTargets() {
    for (int i = 0; i < source_.getAgentCount(); ++i) {
      const int mirror = mirror_[static_cast<size_t>(i)];
      const dtCrowdAgent* agent = source_.getAgent(i);
      if (mirror < 0 || !agent->active || !agent->targetRef) continue;
      if (agent->targetRef == lastTarget_[static_cast<size_t>(i)]) continue;
      lastTarget_[static_cast<size_t>(i)] = agent->targetRef;
      crowd_->requestMoveTarget(mirror, agent->targetRef, agent->targetPos);
    }
  }
  void Update(float dt) { crowd_->update(dt, nullptr); }
  int agents() const { return crowd_->getAgentCount(); }

 private:
  dtCrowd& source_;
  dtCrowd* crowd_ = nullptr;
  std::vector<int> mirror_;
  std::vector<dtPolyRef> lastTarget_;
};

// 1,000 behaving NPCs, the whole frame, against only a bare Detour crowd of the same agents at
// default quality stepping the same frames: two different amounts of work (the battle also
// sees, shoots and animates), so the ratio reads as a speed-up of the whole over the bare crowd.
//
// With workers (the argument), each thread needs a core of its own: run it under taskset with
// workers + 1 cores (it is skipped with fewer).
void NpcBattleThousand(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  if (!benchsupport::HasCores(workers + 1, state)) return;
  Battle battle(kBigBattle, workers);
  if (!battle.WarmUp(state)) return;
  BareCrowd bare(battle.navigation());
  benchsupport::PairedTimer timer;
  battle.TakeCrowdSeconds();
  int frames = 0;
  for (auto _ : state) {
    bare.FollowTargets();
    frames += kFramesPerRun;
    timer.Run([&] { battle.Frames(kFramesPerRun); },
              [&] {
                for (int frame = 0; frame < kFramesPerRun; ++frame) bare.Update(kFrame);
              });
  }
  timer.Report(state, kFramesPerRun, 0.55);
  // The battle's own crowd, a part of its frame.
  state.counters["crowd_ns"] = 1e9 * battle.TakeCrowdSeconds() / std::max(frames, 1);
  // The NPCs' ray queries and registry searches a frame, counted after the timing (counting
  // reads the clock round each).
  npc::BehaviourCosts& costs = npc::Costs();
  costs = {};
  costs.enabled = true;
  battle.Frames(kFramesPerRun);
  costs.enabled = false;
  state.counters["rays_per_frame"] = static_cast<double>(costs.rayQueries) / kFramesPerRun;
  state.counters["searches_per_frame"] = static_cast<double>(costs.registrySearches) / kFramesPerRun;
  state.counters["ray_us_per_frame"] = 1e6 * costs.rayQuerySeconds / kFramesPerRun;
  state.counters["search_us_per_frame"] = 1e6 * costs.registrySearchSeconds / kFramesPerRun;
  costs = {};
  battle.CountLevels(state);
  battle.CountBehaviour(state);
  state.counters["npcs"] = kBigBattle.allies + kBigBattle.hostiles;
  state.counters["workers"] = workers;
  state.SetLabel("speed-up: battle frame of 1,000 NPCs (distance levels on" +
                 std::string(workers > 0 ? ", " + std::to_string(workers + 1) + " cores" : "") +
                 ") vs a bare Detour crowd of them at default quality");
}
BENCHMARK(NpcBattleThousand)->ArgName("workers")->Arg(0)->Arg(1)->Arg(3)->Iterations(10)->Unit(benchmark::kMillisecond);

// Threads that keep every core the process may use busy with other work, as a browser, a video
// call or a build does, at the game's own priority; they read their own CPU time.
class BusyCores {
 public:
  explicit BusyCores(int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        std::uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed)) {
          for (int k = 0; k < 4096; ++k) x = x * 6364136223846793005u + 1442695040888963407u;
          sink_.store(x, std::memory_order_relaxed);
        }
      });
    }
  }
  ~BusyCores() {
    stop_.store(true);
    for (std::thread& thread : threads_) thread.join();
  }
  // CPU seconds the busy threads have used.
  double Seconds() {
    double total = 0;
    for (std::thread& thread : threads_) {
      clockid_t clock{};
      timespec used{};
      if (pthread_getcpuclockid(thread.native_handle(), &clock) == 0 && clock_gettime(clock, &used) == 0) {
        total += static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
      }
    }
    return total;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

double ProcessCpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// The 1,000-NPC battle with three crowd workers against the same battle with none, while a busy
// thread holds every core the process may use: the workers must cost little more than none
// (they wait for cores the busy threads hold, so the crowd measures them slower and runs alone).
// Rounds of 30 frames of each battle, the order swapped every round; per round the wall time
// and the CPU time of the battle's own threads (the process's less the busy threads'), and the
// median of the per-round ratios. Run it under taskset with 4 cores (skipped with fewer).
void NpcBattleThousandBusyMachine(benchmark::State& state) {
  constexpr int kWorkers = 3;
  if (!benchsupport::HasCores(kWorkers + 1, state)) return;
  Battle helped(kBigBattle, kWorkers);
  Battle alone(kBigBattle, 0);
  if (!helped.WarmUp(state) || !alone.WarmUp(state)) return;
  BusyCores busy(engine::UsableCores());
  struct Cost {
    double wall = 0;
    double cpu = 0;
  };
  auto timeFrames = [&](Battle& battle) {
    const double busyBefore = busy.Seconds();
    const double cpuBefore = ProcessCpuSeconds();
    const Clock::time_point started = Clock::now();
    battle.Frames(kFramesPerRun);
    Cost cost;
    cost.wall = std::chrono::duration<double>(Clock::now() - started).count();
    cost.cpu = (ProcessCpuSeconds() - cpuBefore) - (busy.Seconds() - busyBefore);
    return cost;
  };
  std::vector<double> wallRatios;
  std::vector<double> cpuRatios;
  Cost helpedTotal;
  Cost aloneTotal;
  for (auto _ : state) {
    Cost withWorkers;
    Cost without;
    if (wallRatios.size() % 2 == 0) {
      withWorkers = timeFrames(helped);
      without = timeFrames(alone);
    } else {
      without = timeFrames(alone);
      withWorkers = timeFrames(helped);
    }
    wallRatios.push_back(withWorkers.wall / without.wall);
    cpuRatios.push_back(withWorkers.cpu / std::max(without.cpu, 1e-9));
    helpedTotal.wall += withWorkers.wall;
    helpedTotal.cpu += withWorkers.cpu;
    aloneTotal.wall += without.wall;
    aloneTotal.cpu += without.cpu;
  }
  const double frames = static_cast<double>(kFramesPerRun) * static_cast<double>(std::max<std::size_t>(wallRatios.size(), 1));
  state.counters["ours_ns"] = 1e9 * helpedTotal.wall / frames;
  state.counters["peer_ns"] = 1e9 * aloneTotal.wall / frames;
  state.counters["ratio"] = Median(wallRatios);
  state.counters["goal"] = 1.2;
  state.counters["cpu_ours_ns"] = 1e9 * helpedTotal.cpu / frames;
  state.counters["cpu_peer_ns"] = 1e9 * aloneTotal.cpu / frames;
  state.counters["cpu_ratio"] = Median(cpuRatios);
  state.counters["cpu_goal"] = 1.3;
  state.counters["busy_threads"] = engine::UsableCores();
  state.SetLabel("battle frame of 1,000 NPCs, 3 crowd workers vs none, every core busy with other work (wall; cpu_ratio: CPU)");
}
BENCHMARK(NpcBattleThousandBusyMachine)->Iterations(20)->Unit(benchmark::kMillisecond);

// Only our side of NpcBattleThousand: the 1,000-NPC battle frame (distance levels on) with no
// bare crowd beside it, so a profile of it shows the engine's and the NPCs' own costs.
void NpcBattleThousandFrame(benchmark::State& state) {
  Battle battle(kBigBattle);
  if (!battle.WarmUp(state)) return;
  double seconds = 0;
  int frames = 0;
  for (auto _ : state) {
    const Clock::time_point started = Clock::now();
    battle.Frames(kFramesPerRun);
    seconds += std::chrono::duration<double>(Clock::now() - started).count();
    frames += kFramesPerRun;
  }
  state.counters["ms_per_frame"] = 1e3 * seconds / std::max(frames, 1);
  battle.CountBehaviour(state);
  state.SetLabel("battle frame of 1,000 NPCs, distance levels on, alone");
}
BENCHMARK(NpcBattleThousandFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

// One NPC's perception (the sight test with its ray, and the registry's closest-target search)
// in a battle of behaving NPCs spread over a 200 m baked field, frozen mid-fight, against the
// same sight ray asked of the bare physics world (no service in between).
void NpcPerception_OverBareRay(benchmark::State& state) {
  const int npcs = static_cast<int>(state.range(0));
  const BattleShape shape = npcs >= 1000 ? kBigBattle : BattleShape{10, npcs - 10, 200, 10, 18, 20};
  Battle battle(shape);
  if (!battle.WarmUp(state)) return;
  engine::Runtime& runtime = battle.runtime();
  engine::SceneObject* player = runtime.Find("Player");
  npc::NPCRegistry* registry = runtime.FindObjectsOfType<npc::NPCRegistry>().front();
  // The hostile nearest the player watches it.
  npc::AI* watcher = nullptr;
  for (npc::AI* agent : runtime.FindObjectsOfType<npc::AI>()) {
    if (agent->factionNum == 1) continue;
    if (!watcher || engine::Distance(agent->transform().position(), player->transform().position()) <
                        engine::Distance(watcher->transform().position(), player->transform().position())) {
      watcher = agent;
    }
  }
  const Vec3 position = watcher->transform().position();
  const Vec3 eye = watcher->EyePoint();
  const Vec3 aim = player->transform().position() + Vec3(0, watcher->PlayerAimHeight(), 0);
  const Vec3 direction = engine::Normalized(aim - eye);
  const float distance = engine::Distance(eye, aim);
  engine::PhysicsService& physics = *runtime.service<engine::PhysicsService>();
  constexpr int kPasses = 64;
  benchsupport::PairedTimer timer;
  size_t hits = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          for (int pass = 0; pass < kPasses; ++pass) {
            watcher->target = player;
            watcher->TargetAIComponent = nullptr;
            watcher->targetEyeHeight = watcher->PlayerAimHeight();
            watcher->CanSeeTarget();
            registry->FindClosestTarget(*watcher, position, watcher->attackRangeAmt, watcher->factionNum);
            hits += watcher->targetVisible;
          }
        },
        [&] {
          for (int pass = 0; pass < kPasses; ++pass) {
            hits += physics.world().RaycastAll(eye, direction, distance, watcher->searchMask).size();
          }
        });
  }
  // Its two parts alone, after the paired timing, to show where it goes.
  auto nanosecondsPerPass = [&](auto&& pass) {
    constexpr int kParts = 20000;
    const Clock::time_point started = Clock::now();
    for (int i = 0; i < kParts; ++i) pass();
    return 1e9 * std::chrono::duration<double>(Clock::now() - started).count() / kParts;
  };
  state.counters["sight_ns"] = nanosecondsPerPass([&] {
    watcher->target = player;
    watcher->TargetAIComponent = nullptr;
    watcher->targetEyeHeight = watcher->PlayerAimHeight();
    watcher->CanSeeTarget();
    hits += watcher->targetVisible;
  });
  state.counters["search_ns"] = nanosecondsPerPass(
      [&] { registry->FindClosestTarget(*watcher, position, watcher->attackRangeAmt, watcher->factionNum); });
  benchmark::DoNotOptimize(hits);
  timer.Report(state, kPasses, 1.5);
  state.counters["registered"] = static_cast<double>(registry->Npcs.size());
  state.SetLabel("sight test + registry search vs the same ray on the bare physics world, " + std::to_string(npcs) +
                 " NPCs on a 200 m field");
}
BENCHMARK(NpcPerception_OverBareRay)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
