#pragma once
// The navigation service: bakes (or reads from its cache) each scene's navigation mesh on the
// loader's thread, makes the crowd when the scene is switched in, and moves the crowd after the
// per-frame hooks.
//
// A scene gets a mesh when its settings have a "navigation" entry and it has static level
// colliders (scene_nav_input.h); otherwise its agents are inert. A bake that fails fails the
// scene load with the reason. The cache lives in <data folder>/navcache, one file per hash of the
// bake's inputs; a damaged or stale file is rebaked and replaced, never trusted.
//
// Static colliders under objects inactive in the file (dormant subtrees) join the mesh when their
// subtree is activated. The load prepares a mesh per dormant subtree (nav_mesh_set.h); after the
// frame's update hooks, and again at the frame's end, the service compares which of them are
// active in the hierarchy with the mesh in use and swaps in the matching one in the same frame.
// Agents are carried over: re-added where they stand and sent to the destination they had.
// Several subtrees active at once get their mesh made (cache or bake) on the spot, once.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/navigation/nav_crowd.h"
#include "platform/engine/navigation/nav_mesh.h"
#include "platform/engine/navigation/nav_mesh_set.h"

namespace engine {

class NavAgent;

// Where the active scene's mesh came from.
struct SceneNavReport {
  bool hasMesh = false;
  bool fromCache = false;            // read from a valid cache file, no bake ran
  std::filesystem::path cacheFile;   // the file read or written
  std::string cacheNote;             // why the cache was not used or not written; empty if neither
  int polygons = 0;
  std::vector<std::string> activeParts;  // paths of the dormant subtrees the mesh includes
  int meshSwitches = 0;                  // meshes swapped in since the scene was switched in
};

class NavigationService final : public EngineService {
 public:
  // Crowd limits for every scene: NavCrowdSettings' defaults with room for 512 agents, enough for
  // every agent of a crowded scene at once.
  static NavCrowdSettings DefaultCrowdSettings();

  explicit NavigationService(Runtime& runtime, NavCrowdSettings crowdSettings = DefaultCrowdSettings());
  ~NavigationService() override;
  const char* name() const override { return "navigation"; }

  std::string PrepareScene(SceneBlueprint& scene, const std::function<void(float)>& progress) override;
  void SceneSwitched(Runtime& runtime, const SceneBlueprint& scene) override;
  void AfterUpdate(Runtime& runtime) override;
  void AfterFrame(Runtime& runtime) override;

  // The active scene's mesh and crowd; null when it has none.
  NavMesh* mesh() { return mesh_.get(); }
  NavCrowd* crowd() { return crowd_.get(); }
  const SceneNavReport& report() const { return report_; }
  const std::filesystem::path& cacheDir() const { return cacheDir_; }

  // The point the game watches most closely (its side sets it, every frame it moves): agents far
  // from it steer more cheaply (NavFocus). It carries over to the crowd of a new mesh or scene.
  void SetFocus(const Vec3& point, float radius);
  void ClearFocus();
  // The camera's view (NavView), optional like the focus: agents in sight keep stepping every
  // frame at the reduced level at least. Only used while there is a focus.
  void SetView(const NavView& view);
  void ClearView();
  // Distance levels on (the default) or off: off, every agent steers at full quality wherever
  // the focus is.
  void SetDistanceLevels(bool on);
  bool distanceLevels() const { return distanceLevels_; }

 private:
  friend class NavAgent;
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  // The dormant subtrees active in the hierarchy now, ascending.
  std::vector<int> ActiveParts() const;
  bool ActivePartsChanged() const;
  // Swaps in the mesh for the active subtrees when it is not the one in use.
  void FollowActiveParts();
  void UseMesh(const NavMeshSetEntry& entry);
  // The entry's mesh (if any) and a new crowd on it, noted in the report.
  void InstallMesh(const NavMeshSetEntry& entry);

  Runtime& runtime_;
  NavCrowdSettings crowdSettings_;
  std::filesystem::path cacheDir_;
  std::shared_ptr<NavMeshSet> meshes_;      // the active scene's; null without navigation
  std::vector<Ref<SceneObject>> partRoots_;  // per dormant part of meshes_->input()
  std::vector<int> activeParts_;             // those the mesh in use was made for
  std::shared_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;  // declared after the mesh: goes first
  SceneNavReport report_;
  std::vector<NavAgent*> agents_;  // enabled agents on active objects
  std::optional<NavFocus> focus_;
  std::optional<NavView> view_;
  bool distanceLevels_ = true;
};

}  // namespace engine
