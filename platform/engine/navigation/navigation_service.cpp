#include "platform/engine/navigation/navigation_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/engine/base/worker_pool.h"
#include "platform/engine/core/scene_object.h"

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/nav_cache.h"
#include "platform/engine/navigation/scene_nav_input.h"

namespace engine {
namespace {

constexpr const char* kPreparedKey = "navigation";
// Bakes at once while loading; each holds a voxel grid of the level, so memory bounds this too.
constexpr unsigned kMaxBakeThreads = 8;

unsigned BakeThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, kMaxBakeThreads);
}

std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000.0);
  return text;
}

// The object a part's route leads to in the freshly built scene, whose tree is the file's.
SceneObject* FollowRoute(const Scene& scene, const std::vector<std::size_t>& route) {
  if (route.empty() || route[0] >= scene.roots.size()) return nullptr;
  SceneObject* object = scene.roots[route[0]];
  for (std::size_t i = 1; object && i < route.size(); ++i) {
    Transform* child = object->transform().GetChild(route[i]);
    object = child ? &child->object() : nullptr;
  }
  return object;
}

}  // namespace

NavCrowdSettings NavigationService::DefaultCrowdSettings() {
  NavCrowdSettings settings;
  settings.maxAgents = 512;
  // Spare cores help large crowds (small ones stay on the caller whatever the count); the cores
  // the process may use, so a process held to one core gets no workers to wait for.
  settings.workerThreads = std::clamp(UsableCores() - 1, 0, 3);
  return settings;
}

NavigationService::NavigationService(Runtime& runtime, NavCrowdSettings crowdSettings)
    : runtime_(runtime),
      crowdSettings_(crowdSettings),
      cacheDir_(runtime.dataFolders().data / "navcache") {
  // The process's workers start here, once, rather than in the frame that first steps a crowd.
  WorkerPool::Shared();
  // Writes cut short by a kill leave temporaries that no later write reuses.
  if (const int removed = RemoveStaleCacheTemporaries(cacheDir_); removed > 0) {
    runtime.log().Info("navigation cache: removed " + std::to_string(removed) +
                       " temporary files left by an interrupted write in " + cacheDir_.string());
  }
}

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
  if (input.geometry.indices.empty() && input.parts.empty()) {
    runtime_.log().Warning("navigation: scene '" + scene.name + "' has navigation settings but no static colliders; no mesh");
    return {};
  }
  progress(0.1f);

  // 2. The cached mesh for exactly these inputs, or a bake that refreshes the cache: for the
  //    geometry as loaded and with each dormant subtree activated.
  auto meshes = std::make_shared<NavMeshSet>(std::move(input), cacheDir_);
  const auto bakeProgress = [&progress](float fraction) { progress(0.1f + 0.9f * fraction); };
  // Bakes run side by side, so their own times add up to more than the load waited: the log
  // gives the wall time of the whole preparation.
  const auto preparing = std::chrono::steady_clock::now();
  if (std::string problem = meshes->Prepare(BakeThreads(), bakeProgress); !problem.empty()) {
    return scene.file + ": navigation mesh " + problem;
  }
  const double prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - preparing).count();

  // 3. Handed to the switch.
  const NavMeshSetEntry& loaded = meshes->Obtain({});
  // A first bake into an empty cache is how every cache starts; anything else is worth a warning.
  if (loaded.firstBake) {
    runtime_.log().Info("navigation cache: no cache file yet; the bake is saved as " + loaded.cacheFile.string());
  } else if (!loaded.cacheNote.empty()) {
    runtime_.log().Warning("navigation cache: " + loaded.cacheNote);
  }
  if (loaded.mesh) {
    runtime_.log().Info("navigation: mesh of scene '" + scene.name + "' " +
                        (loaded.fromCache ? "read from the cache" : "baked") + ", " +
                        std::to_string(loaded.mesh->PolygonCount()) + " polygons, " +
                        std::to_string(loaded.colliderCount) + " colliders");
  }
  if (const int dormant = static_cast<int>(meshes->input().parts.size()); dormant > 0) {
    int cached = 0;
    // The mesh without any subtree counts too: the preparation timed above made it as well.
    int bakes = loaded.mesh && !loaded.fromCache ? 1 : 0;
    std::vector<std::string> notes;  // each once: a missing cache folder would say the same every time
    for (int part = 0; part < dormant; ++part) {
      const NavMeshSetEntry& entry = meshes->Obtain({part});
      const bool worthAWarning = !entry.firstBake && !entry.cacheNote.empty();
      if (worthAWarning && std::find(notes.begin(), notes.end(), entry.cacheNote) == notes.end()) {
        notes.push_back(entry.cacheNote);
      }
      cached += entry.fromCache ? 1 : 0;
      bakes += entry.mesh && !entry.fromCache ? 1 : 0;
    }
    for (const std::string& note : notes) runtime_.log().Warning("navigation cache: " + note);
    runtime_.log().Info("navigation: meshes with each of the " + std::to_string(dormant) +
                        " dormant subtrees of scene '" + scene.name + "' ready (" + std::to_string(cached) +
                        " read from the cache, " + std::to_string(bakes) + (bakes == 1 ? " bake" : " bakes") +
                        "; " + Milliseconds(prepareSeconds) + " to prepare them all)");
  }
  scene.prepared[kPreparedKey] = std::move(meshes);
  progress(1.0f);
  return {};
}

// ---- Switching: on the main thread -----------------------------------------------------------

void NavigationService::SceneSwitched(Runtime& runtime, const SceneBlueprint& scene) {
  // The old scene's agents left with their objects; those kept across loads move over.
  crowd_.reset();
  mesh_.reset();
  meshes_.reset();
  partRoots_.clear();
  activeParts_.clear();
  report_ = {};
  if (auto found = scene.prepared.find(kPreparedKey); found != scene.prepared.end()) {
    meshes_ = std::static_pointer_cast<NavMeshSet>(found->second);
    // Every dormant subtree is inactive in the file, so the mesh without any fits now.
    for (const SceneNavPart& part : meshes_->input().parts) {
      partRoots_.emplace_back(runtime.activeScene() ? FollowRoute(*runtime.activeScene(), part.route) : nullptr);
    }
    const NavMeshSetEntry& entry = meshes_->Obtain({});
    InstallMesh(entry);
  }
  for (NavAgent* agent : agents_) {
    agent->crowd_ = nullptr;
    agent->id_ = {};
    agent->Join();
  }
}

std::vector<int> NavigationService::ActiveParts() const {
  std::vector<int> active;
  for (std::size_t part = 0; part < partRoots_.size(); ++part) {
    const SceneObject* root = partRoots_[part].get();
    if (root && root->activeInHierarchy()) active.push_back(static_cast<int>(part));
  }
  return active;
}

bool NavigationService::ActivePartsChanged() const {
  std::size_t held = 0;  // position in activeParts_, which is ascending
  for (std::size_t part = 0; part < partRoots_.size(); ++part) {
    const SceneObject* root = partRoots_[part].get();
    const bool active = root && root->activeInHierarchy();
    const bool wasActive = held < activeParts_.size() && activeParts_[held] == static_cast<int>(part);
    if (active != wasActive) return true;
    if (wasActive) ++held;
  }
  return false;
}

void NavigationService::FollowActiveParts() {
  // Twice a frame: the common case, nothing changed, allocates nothing.
  if (!meshes_ || partRoots_.empty() || !ActivePartsChanged()) return;
  std::vector<int> active = ActiveParts();
  const bool ready = meshes_->Has(active);
  const NavMeshSetEntry& entry = meshes_->Obtain(active);
  activeParts_ = std::move(active);
  const std::string which = DescribeParts(meshes_->input(), activeParts_);
  if (!entry.error.empty()) {
    runtime_.log().Error("navigation: no mesh with " + which + ": " + entry.error);
  } else if (!ready) {
    // Off the prepared sets: the frame waited for this.
    runtime_.log().Warning("navigation: mesh with " + which + " " +
                           (entry.fromCache ? "read from the cache" : "baked") + " during the frame in " +
                           Milliseconds(entry.seconds));
  }
  if (!entry.cacheNote.empty() && !ready) runtime_.log().Warning("navigation cache: " + entry.cacheNote);
  UseMesh(entry);
}

void NavigationService::InstallMesh(const NavMeshSetEntry& entry) {
  mesh_ = entry.mesh;
  if (!mesh_) return;
  report_.hasMesh = true;
  report_.fromCache = entry.fromCache;
  report_.cacheFile = entry.cacheFile;
  report_.cacheNote = entry.cacheNote;
  report_.polygons = mesh_->PolygonCount();
  crowd_ = std::make_unique<NavCrowd>(*mesh_, crowdSettings_);
}

void NavigationService::UseMesh(const NavMeshSetEntry& entry) {
  // 1. Agents leave the old crowd while it still exists, remembering where they were going.
  std::vector<std::optional<Vec3>> destinations;
  destinations.reserve(agents_.size());
  for (NavAgent* agent : agents_) {
    destinations.push_back(agent->HeldDestination());
    agent->Leave();
  }

  // 2. The new mesh and its crowd (the crowd goes before the mesh it points into).
  crowd_.reset();
  const int switches = report_.meshSwitches + 1;
  report_ = {};
  report_.meshSwitches = switches;
  for (const int part : activeParts_) {
    report_.activeParts.push_back(meshes_->input().parts[static_cast<std::size_t>(part)].path);
  }
  InstallMesh(entry);

  // 3. Back in where they stand, on their way again.
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    agents_[i]->Join();
    if (destinations[i]) agents_[i]->SetDestination(*destinations[i]);
  }
}

// ---- The frame -------------------------------------------------------------------------------

void NavigationService::AfterUpdate(Runtime& runtime) {
  // Subtrees switched by this frame's start and update hooks get their mesh before the crowd moves.
  FollowActiveParts();
  if (!crowd_) return;
  for (NavAgent* agent : agents_) agent->PushChanges();
  if (focus_ && distanceLevels_) {
    crowd_->SetFocus(*focus_);
  } else {
    crowd_->ClearFocus();
  }
  if (view_ && distanceLevels_) {
    crowd_->SetView(*view_);
  } else {
    crowd_->ClearView();
  }
  // Zero while the time scale is 0: the crowd stands still (NavCrowd skips it).
  crowd_->Update(runtime.clock().deltaTime());
  for (NavAgent* agent : agents_) agent->FollowAgent();
}

void NavigationService::SetFocus(const Vec3& point, float radius) { focus_ = NavFocus{point, radius}; }

void NavigationService::ClearFocus() { focus_.reset(); }

void NavigationService::SetView(const NavView& view) { view_ = view; }

void NavigationService::ClearView() { view_.reset(); }

void NavigationService::SetDistanceLevels(bool on) { distanceLevels_ = on; }

// Routines, delayed calls and late updates run after the crowd; their switches count this frame.
void NavigationService::AfterFrame(Runtime&) { FollowActiveParts(); }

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
