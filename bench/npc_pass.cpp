// One NPC behaviour pass, the work an idle loop does about three times a second per NPC: the sight
// and hearing test (with its one ray that collects every hit) and the registry's closest-target
// search over every registered NPC. Measured with 100 and 1,000 NPCs registered, next to the
// same sight ray asked of the physics service alone, so the pass's own cost above its ray reads
// as a difference.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cmath>
#include <memory>
#include <string>

#include "npc/ai.h"
#include "npc/character_damage.h"
#include "npc/npc_attack.h"
#include "npc/npc_components.h"
#include "npc/npc_registry.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/physics/colliders.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/layers.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"

namespace {

using engine::Vec3;

engine::BoxCollider* AddBox(engine::SceneObject& object, const Vec3& size) {
  auto* box = object.AddComponent<engine::BoxCollider>();
  box->size = size;
  box->Rebuild();
  return box;
}

// A 120 m square arena with a few walls, the player in the middle of it, the camera rig naming
// the player and its weapons, and `npcCount` registered NPCs of factions 1 to 3 on a grid. The
// measured NPC (faction 2) stands 12 m from the player with a clear view.
class Arena {
 public:
  explicit Arena(int npcCount) : runtime_(benchsupport::QuietRuntimeConfig()) {
    engine::RegisterEngineComponents();
    fps::RegisterFpsComponents();
    npc::RegisterNpcComponents();
    engine::AddEngineServices(runtime_, {engine::AudioBackendChoice::Silent});

    engine::SceneObject* floor = runtime_.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.25f, 0});
    AddBox(*floor, {120, 0.5f, 120});
    for (int i = 0; i < 8; ++i) {
      engine::SceneObject* wall = runtime_.CreateObject("Wall" + std::to_string(i));
      wall->transform().SetPosition({-42.0f + 12.0f * static_cast<float>(i), 1.5f, 20});
      AddBox(*wall, {4, 3, 0.4f});
    }

    engine::SceneObject* manager = runtime_.CreateObject(npc::kNpcManagerObject);
    registry_ = manager->AddComponent<npc::NPCRegistry>();

    player_ = runtime_.CreateObject("Player");
    player_->SetLayer(fps::layers::kPlayerBody);
    auto* body = player_->AddComponent<engine::CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 2;
    body->center = {0, 1, 0};
    body->Rebuild();
    player_->AddComponent<fps::PlayerWalker>();
    auto* stance = player_->AddComponent<fps::WalkerStance>();
    stance->bodyCapsule = body;
    player_->AddComponent<fps::PlayerCharacter>();

    engine::SceneObject* camera = runtime_.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    engine::SceneObject* weapons = runtime_.CreateObject("Weapons", &camera->transform());
    auto* rifle = weapons->AddComponent<fps::WeaponBehavior>();
    weapons->AddComponent<fps::WeaponSet>()->SelectWeapon(rifle);
    auto* rig = camera->AddComponent<fps::CameraRig>();
    rig->playerObj = player_;
    rig->weaponObj = weapons;

    // A square grid over the middle 100 m, about a quarter of it within the 30 m reach; the
    // half-cell offset keeps the line x = 0 between the watcher and the player clear.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(npcCount))));
    const float spacing = 100.0f / static_cast<float>(columns);
    for (int i = 0; i < npcCount; ++i) {
      const float column = static_cast<float>(i % columns) + 0.5f;
      const float row = static_cast<float>(i / columns) + 0.5f;
      AddNpc("Npc" + std::to_string(i), {-50 + spacing * column, 0, -50 + spacing * row}, 1 + i % 3);
    }
    watcher_ = AddNpc("Watcher", {0, 0, -12}, 2);
    runtime_.Frame(1.0f / 60);  // started hooks: every NPC registers
    watcher_->spawnTime = -10;  // long settled
  }

  npc::AI& watcher() { return *watcher_; }
  npc::NPCRegistry& registry() { return *registry_; }
  engine::SceneObject& player() { return *player_; }
  engine::PhysicsService& physics() { return *runtime_.service<engine::PhysicsService>(); }

 private:
  npc::AI* AddNpc(const std::string& name, const Vec3& at, int faction) {
    engine::SceneObject* npc = runtime_.CreateObject(name);
    npc->SetActive(false);  // comes alive with its settings in place
    npc->SetLayer(fps::layers::kNpcBody);
    npc->transform().SetPosition(at);
    auto* body = npc->AddComponent<engine::CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 1.8f;
    body->center = {0, 0.9f, 0};
    npc->AddComponent<npc::CharacterDamage>();
    npc->AddComponent<npc::NPCAttack>();
    auto* ai = npc->AddComponent<npc::AI>();
    ai->spawned = true;  // no spawn routine: the pass is all that is measured
    ai->factionNum = faction;
    npc->SetActive(true);
    return ai;
  }

  engine::Runtime runtime_;
  npc::NPCRegistry* registry_ = nullptr;
  engine::SceneObject* player_ = nullptr;
  npc::AI* watcher_ = nullptr;
};

void BM_NpcBehaviourPass(benchmark::State& state) {
  Arena arena(static_cast<int>(state.range(0)));
  npc::AI& watcher = arena.watcher();
  const Vec3 position = watcher.transform().position();
  for (auto _ : state) {
    watcher.target = &arena.player();
    watcher.TargetAIComponent = nullptr;
    watcher.targetEyeHeight = watcher.PlayerAimHeight();
    watcher.CanSeeTarget();
    arena.registry().FindClosestTarget(watcher, position, watcher.attackRangeAmt, watcher.factionNum);
    benchmark::DoNotOptimize(watcher.targetVisible);
  }
  if (!watcher.targetVisible) state.SkipWithError("the watcher should see the player");
  state.counters["registered"] = static_cast<double>(arena.registry().Npcs.size());
}

void BM_SightRayOnly(benchmark::State& state) {
  Arena arena(static_cast<int>(state.range(0)));
  const npc::AI& watcher = arena.watcher();
  const Vec3 eye = watcher.EyePoint();
  const Vec3 aim = arena.player().transform().position() + Vec3(0, watcher.PlayerAimHeight(), 0);
  const Vec3 direction = engine::Normalized(aim - eye);
  const float distance = engine::Distance(eye, aim);
  for (auto _ : state) {
    auto hits = arena.physics().RaycastAll(eye, direction, distance, watcher.searchMask);
    benchmark::DoNotOptimize(hits.data());
  }
}

BENCHMARK(BM_NpcBehaviourPass)->Arg(100)->Arg(1000);
BENCHMARK(BM_SightRayOnly)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
