#pragma once
// An NPC's feet on the scene's navigation mesh: a Detour crowd agent (NavCrowd) as a component.
// The object follows its agent every frame (position only; turning towards velocity() is the
// caller's).
//
// What NPC code may rely on:
// - Enabled flag: the component's own. Disabling takes the agent out of the crowd and drops its
//   path; enabling places it on the mesh at the object's current position when the mesh is within
//   reach there (NavCrowdSettings::placementHalfExtents), otherwise it is not on the mesh.
// - SetDestination searches a path before it returns: hasPath() is true at once when one exists
//   and stays true when a new reachable destination is set. The crowd starts walking it on the
//   next frame.
// - isStopped halts at once and keeps the path; clearing it walks on at the current `speed`.
//   Speed and stopped are kept apart, so speed may be changed while stopped.
// - Without a navigation mesh, or placed where no mesh is near, the agent is inert: it is not on
//   the mesh, takes no destination and leaves the object where it is.
// - A write of the object's world position by other code moves (warps) the agent there.
// - The crowd does not move while the time scale is 0.

#include <optional>

#include "platform/engine/core/component.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/transform.h"
#include "platform/engine/math/math.h"
#include "platform/engine/navigation/nav_crowd.h"

namespace engine {

class NavigationService;

class NavAgent final : public Component, private TransformObserver {
 public:
  // Scene settings; changes are pushed to the crowd before its next update (height when the
  // agent is next placed).
  float speed = 3.5f;             // m/s, top walking speed
  float acceleration = 8.0f;      // m/s²
  float radius = 0.5f;            // m, for avoiding other agents (the mesh's clearance is baked)
  float height = 2.0f;            // m
  float stoppingDistance = 0.1f;  // m, arrival radius around the end of the path
  float baseOffset = 0.0f;        // m, the object's height above the agent's feet

  // Run time: halts while true, keeping the path (see above).
  bool isStopped = false;

  NavAgent() = default;
  ~NavAgent() override;

  // True when a path (perhaps partial, towards the nearest reachable point) to `point` exists.
  // False without one, or while the agent is not on the mesh; any previous path is dropped then.
  bool SetDestination(const Vec3& point);
  // isStopped = true / false, pushed at once.
  void Stop();
  void Resume();
  // Drops the path; the agent slows to a stop.
  void ResetPath();
  // Re-places the agent (and the object) at `position` and asks for the same destination again.
  // Returns whether it is on the mesh there.
  bool Warp(const Vec3& position);

  bool isOnNavMesh() const;
  bool hasPath() const;
  bool isPathPartial() const;
  // Paths are searched inside SetDestination, so none is ever pending.
  bool pathPending() const { return false; }
  // Within stoppingDistance of the end of the path (it then stands there until a new one).
  bool hasArrived() const;
  // m/s; zero while not on the mesh.
  Vec3 velocity() const;
  // Path length still to walk, m; 0 without a path.
  float remainingDistance() const;
  // Where the path ends, on the mesh; zero without a path.
  Vec3 destination() const;
  // Feet position of the agent on the mesh (the object stands baseOffset above it).
  Vec3 nextPosition() const;
  // Its handle in the service's crowd (for the crowd's own queries); invalid while not in one.
  NavAgentId id() const { return id_; }
  // The level the crowd steered it at in its last update (NavSteering); Full while not in a
  // crowd. Distant means far from the focus and out of the camera's view.
  NavSteering steering() const { return crowd_ ? crowd_->Steering(id_) : NavSteering::Full; }

  static void Describe(Describer<NavAgent>& d);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class NavigationService;
  NavAgentParams CurrentParams() const;
  // Into the service's crowd (if any) at the object's position, and out of it.
  void Join();
  void Leave();
  // Before the crowd's update: settings changed and positions written by other code.
  void PushChanges();
  // After it: the object goes where the agent is.
  void FollowAgent();
  // A write to the object's transform (or an ancestor's) since the agent last placed it: only
  // then can the object stand anywhere but where the agent left it.
  void OnTransformChanged() override { touched_ = true; }
  void Watch();
  void Unwatch();
  // Where the agent is headed while it holds a path, so a new crowd can send it there again.
  std::optional<Vec3> HeldDestination() const;
  Vec3 FeetOfObject() const;

  NavigationService* service_ = nullptr;
  NavCrowd* crowd_ = nullptr;  // the crowd id_ belongs to; null while not in one
  NavAgentId id_{};
  NavAgentParams pushed_{};
  bool pushedStopped_ = false;
  Vec3 written_{0, 0, 0};  // the object's world position as the agent last left it
  bool touched_ = true;    // the transform was written since written_ was read
  std::optional<Vec3> followed_;  // the crowd position it was set from
  int serviceSlot_ = -1;
  bool warnedFull_ = false;
};

void RegisterNavigationComponents();

}  // namespace engine
