#include "platform/engine/navigation/navigation_service.h"

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/nav_cache.h"
#include "platform/engine/navigation/scene_nav_input.h"

namespace engine {
namespace {

constexpr const char* kPreparedKey = "navigation";

// Handed from the loader's thread to the switch through SceneBlueprint::prepared.
struct PreparedNavigation {
  std::shared_ptr<NavMesh> mesh;
  SceneNavReport report;
};

}  // namespace

NavCrowdSettings NavigationService::DefaultCrowdSettings() {
  NavCrowdSettings settings;
  settings.maxAgents = 512;
  return settings;
}

NavigationService::NavigationService(Runtime& runtime, NavCrowdSettings crowdSettings)
    : runtime_(runtime),
      crowdSettings_(crowdSettings),
      cacheDir_(runtime.dataFolders().data / "navcache") {}

NavigationService::~NavigationService() {
  crowd_.reset();
  mesh_.reset();
}

// ---- Loading: on the loader's thread ---------------------------------------------------------

std::string NavigationService::PrepareScene(SceneBlueprint& scene, const std::function<void(float)>& progress) {
  // 1. Settings and static level geometry from the file.
  SceneNavInput input;
  if (std::string problem = ReadSceneNavInput(scene, input); !problem.empty()) return scene.file + ": " + problem;
  if (!input.requested) return {};
  for (const std::string& warning : input.warnings) runtime_.log().Warning("navigation: " + scene.file + ": " + warning);
  if (input.geometry.indices.empty()) {
    runtime_.log().Warning("navigation: scene '" + scene.name + "' has navigation settings but no static colliders; no mesh");
    return {};
  }
  progress(0.1f);

  // 2. The cached mesh for exactly these inputs, or a bake that refreshes the cache.
  const auto bakeProgress = [&progress](float fraction) { progress(0.1f + 0.9f * fraction); };
  NavLoadResult loaded = LoadOrBake(input.geometry, input.settings, cacheDir_, bakeProgress);
  if (!loaded) return scene.file + ": navigation mesh: " + loaded.error;

  // 3. Handed to the switch.
  auto prepared = std::make_shared<PreparedNavigation>();
  prepared->report.hasMesh = true;
  prepared->report.fromCache = loaded.usedCache;
  prepared->report.cacheFile = loaded.cacheFile;
  prepared->report.cacheNote = loaded.cacheNote;
  prepared->report.polygons = loaded.mesh->PolygonCount();
  prepared->mesh = std::move(loaded.mesh);
  if (!loaded.cacheNote.empty()) runtime_.log().Warning("navigation cache: " + loaded.cacheNote);
  runtime_.log().Info("navigation: mesh of scene '" + scene.name + "' " +
                      (loaded.usedCache ? "read from the cache" : "baked") + ", " +
                      std::to_string(prepared->report.polygons) + " polygons, " +
                      std::to_string(input.colliderCount) + " colliders");
  scene.prepared[kPreparedKey] = std::move(prepared);
  progress(1.0f);
  return {};
}

// ---- Switching: on the main thread -----------------------------------------------------------

void NavigationService::SceneSwitched(Runtime&, const SceneBlueprint& scene) {
  // The old scene's agents left with their objects; those kept across loads move over.
  crowd_.reset();
  mesh_.reset();
  report_ = {};
  if (auto found = scene.prepared.find(kPreparedKey); found != scene.prepared.end()) {
    auto prepared = std::static_pointer_cast<PreparedNavigation>(found->second);
    mesh_ = prepared->mesh;
    report_ = prepared->report;
    crowd_ = std::make_unique<NavCrowd>(*mesh_, crowdSettings_);
  }
  for (NavAgent* agent : agents_) {
    agent->crowd_ = nullptr;
    agent->id_ = {};
    agent->Join();
  }
}

// ---- The frame -------------------------------------------------------------------------------

void NavigationService::AfterUpdate(Runtime& runtime) {
  if (!crowd_) return;
  for (NavAgent* agent : agents_) agent->PushChanges();
  // Zero while the time scale is 0: the crowd stands still (NavCrowd skips it).
  crowd_->Update(runtime.clock().deltaTime());
  for (NavAgent* agent : agents_) agent->FollowAgent();
}

void NavigationService::AddAgent(NavAgent& agent) {
  if (agent.serviceSlot_ >= 0) return;
  agent.serviceSlot_ = static_cast<int>(agents_.size());
  agents_.push_back(&agent);
}

void NavigationService::RemoveAgent(NavAgent& agent) {
  if (agent.serviceSlot_ < 0) return;
  const auto slot = static_cast<size_t>(agent.serviceSlot_);
  agents_[slot] = agents_.back();
  agents_[slot]->serviceSlot_ = static_cast<int>(slot);
  agents_.pop_back();
  agent.serviceSlot_ = -1;
}

}  // namespace engine
