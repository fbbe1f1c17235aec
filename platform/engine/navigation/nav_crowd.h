#pragma once
// Agents walking on a navigation mesh, steered as in a Detour crowd, with the answers NPC code
// relies on: a destination is checked for a path before SetDestination returns, stopping keeps
// the path, and re-enabling or warping re-places the agent.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <DetourCrowd.h>

#include "platform/engine/math/math.h"
#include "platform/engine/navigation/crowd_step.h"
#include "platform/engine/navigation/nav_mesh.h"

namespace engine {

// Generational handle: stays invalid after its agent is removed even when the slot is reused.
struct NavAgentId {
  static constexpr std::uint32_t kNoSlot = 0xffffffffu;
  std::uint32_t slot = kNoSlot;
  std::uint32_t generation = 0;
  bool IsValid() const { return slot != kNoSlot; }  // a real handle, alive or not
  bool operator==(const NavAgentId&) const = default;
};

struct NavAgentParams {
  float radius = 0.5f;            // m, for avoiding other agents; at most the crowd's max radius
  float height = 2.0f;            // m
  float speed = 3.5f;             // m/s, top walking speed
  float acceleration = 8.0f;      // m/s², how fast speed and heading change (no turn-rate limit)
  float stoppingDistance = 0.1f;  // m, arrival radius around the end of the path (at least 0.01)
};

struct NavCrowdSettings {
  int maxAgents = 128;           // agents alive at once, placed or not
  float maxAgentRadius = 1.0f;   // m, the largest radius any agent may take
  // An agent is placed on the mesh when a walkable polygon reaches into this box around it.
  Vec3 placementHalfExtents{1.0f, 2.0f, 1.0f};
  // A destination is snapped to the mesh within this box around it.
  Vec3 destinationHalfExtents{2.0f, 4.0f, 2.0f};
  // Frames between the steps of a settled agent at the distant level: it steps every this many
  // frames by the time it owes, the agents split into this many turns (1: every frame).
  int distantUpdateInterval = 4;
  // Farther out the interval doubles every two neighbour ranges beyond the reduced band, up to
  // this many frames (rounded down to the interval times a power of two; a value no greater than
  // distantUpdateInterval means no growth). Kept short enough that the longer step still
  // settles on a goal instead of overshooting it.
  int farthestUpdateInterval = 16;
  // Threads that help the caller move the agents, each taking whole agents: the crowd moves
  // the same with any number (0: the caller alone).
  int workerThreads = 0;
};

// How much of Detour's steering an agent gets. Full is the crowd's own quality; Reduced samples
// fewer avoidance velocities; Distant only keeps apart from its neighbours and follows its path.
enum class NavSteering : std::uint8_t { Full, Reduced, Distant };

// Steering by distance from a focus point (what the game watches most closely, told by the game
// each frame). An agent steers at full quality while it or any agent within its neighbour range
// is within `radius` of the point; the ones beyond take the cheaper levels, so that their
// differences never reach an agent inside the radius before two more neighbour ranges out.
struct NavFocus {
  Vec3 point{};
  float radius = 30.0f;  // m
};

// What the camera sees, told by the game like the focus: agents inside the cone and within
// `range` of its apex never drop below the reduced level and step every frame, so nothing in
// sight moves in jumps. Agents outside it take the focus's levels alone.
struct NavView {
  Vec3 position{};
  Vec3 forward{0, 0, -1};  // need not be normalised; a zero vector sees nothing
  float halfAngle = 0.6f;  // radians, from the forward axis to the cone's side
  float range = 60.0f;     // m
};

// Not thread-safe: use it on the thread that owns the mesh. The mesh must outlive the crowd; a
// rebaked mesh needs a new crowd (Detour keeps polygon ids of the old one).
//
// Semantics, per agent:
// - Not on the mesh: added, re-enabled or warped where no polygon is within reach, the agent is
//   inert. It keeps its position, takes no destination and does not move.
// - SetDestination snaps the point to the mesh and searches a path at once. When one exists,
//   HasPath is true from that moment (and stays true across new destinations that have one); the
//   crowd starts following it from the next Update. With no path it returns false, drops any
//   previous path and stands. A destination that can only be approached (an island not connected
//   to the agent) gives a partial path: SetDestination returns true, IsPathPartial is true, and
//   the agent walks to the reachable point closest to it and arrives there.
// - Arrival: when the end of the path is within the stopping distance (measured on the ground
//   plane) the agent halts there; Arrived turns true and HasPath stays true until ResetPath or a
//   new destination.
// - Stopped halts at once (velocity zeroed) and keeps the path; clearing it resumes the same
//   path at the last speed set, which may have changed meanwhile.
// - Disabling takes the agent out of the crowd and drops its path; enabling (also when already
//   enabled) re-adds it at its current position. Warp re-adds it at a new position and asks for
//   the same destination again.
// - Turning: Detour has no turn rate, only acceleration; the caller turns the model towards
//   Velocity() at whatever angular speed it wants.
// Queries on a stale or invalid id return false / zero and setters ignore it.
class NavCrowd {
 public:
  explicit NavCrowd(NavMesh& mesh, const NavCrowdSettings& settings = {});
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // Invalid id when maxAgents agents are alive already.
  NavAgentId AddAgent(const Vec3& position, const NavAgentParams& params = {});
  void RemoveAgent(NavAgentId id);
  bool Contains(NavAgentId id) const;
  int AgentCount() const { return aliveCount_; }

  void SetEnabled(NavAgentId id, bool enabled);
  bool IsEnabled(NavAgentId id) const;
  // Re-adds the agent at `position`, then requests its destination again. Returns whether the
  // agent is on the mesh there.
  bool Warp(NavAgentId id, const Vec3& position);

  bool SetDestination(NavAgentId id, const Vec3& point);
  // Drops the path; the agent slows to a stop at its acceleration.
  void ResetPath(NavAgentId id);
  void SetStopped(NavAgentId id, bool stopped);
  bool IsStopped(NavAgentId id) const;

  void SetSpeed(NavAgentId id, float metresPerSecond);
  float Speed(NavAgentId id) const;  // the speed set, also while stopped
  void SetAcceleration(NavAgentId id, float metresPerSecondSquared);
  float Acceleration(NavAgentId id) const;
  void SetRadius(NavAgentId id, float metres);  // clamped to [0, maxAgentRadius]
  float Radius(NavAgentId id) const;
  void SetStoppingDistance(NavAgentId id, float metres);
  float StoppingDistance(NavAgentId id) const;

  // Feet position: on the mesh while placed (up to a cell height above the modelled floor),
  // else the last position given.
  Vec3 Position(NavAgentId id) const;
  Vec3 Velocity(NavAgentId id) const;  // m/s; zero when not on the mesh
  // Where the path ends: the destination snapped to the mesh, or the closest reachable point for
  // a partial path. Zero without a path.
  Vec3 Destination(NavAgentId id) const;
  // The point last given to SetDestination while the agent holds a path to it; nothing without
  // a path.
  std::optional<Vec3> RequestedDestination(NavAgentId id) const;
  // Length of the path still to walk, in metres; 0 without a path.
  float RemainingDistance(NavAgentId id) const;
  bool HasPath(NavAgentId id) const;
  bool IsPathPartial(NavAgentId id) const;
  bool IsOnMesh(NavAgentId id) const;
  // Paths are searched inside SetDestination, so a path is never pending when callers look.
  bool PathPending(NavAgentId id) const;
  bool Arrived(NavAgentId id) const;

  // Moves the agents by dt seconds. dt <= 0 (a paused game) does nothing at all. Agents at the
  // distant level, outside the view and with a settled path step only on their turn (every
  // distantUpdateInterval frames), by all the time they owe; one that leaves that state steps
  // at once by what it owes and then every frame.
  void Update(float dt);

  // Steering levels by distance from `focus` from the next Update on; without one (the default,
  // or after ClearFocus) every agent steers at full quality.
  void SetFocus(const NavFocus& focus);
  void ClearFocus();
  const std::optional<NavFocus>& focus() const { return focus_; }
  NavSteering Steering(NavAgentId id) const;  // as of the last Update; Full for a stale id
  // Frames between the agent's steps as of the last Update: 1 while it steps every frame, else
  // its distant interval; 1 for a stale id.
  int StepInterval(NavAgentId id) const;
  // The camera's view from the next Update on; without one, levels follow the focus alone.
  void SetView(const NavView& view);
  void ClearView();
  const std::optional<NavView>& view() const { return view_; }
  // Whether the agent's last Update let it wait for its turn (it then owes time); false for a
  // stale id.
  bool Deferred(NavAgentId id) const;
  // Crowd steps the last Update ran: one per distinct time owed by the agents that stepped.
  int StepPasses() const { return passes_; }

  // The Detour crowd, for debug drawing and measurements.
  const dtCrowd& Detour() const { return *crowd_; }

 private:
  struct CrowdFree {
    void operator()(dtCrowd* crowd) const;
  };

  struct Agent {
    std::uint32_t generation = 0;
    bool alive = false;
    bool enabled = true;
    int crowdIndex = -1;  // -1 while not in the crowd
    NavAgentParams params;
    bool stopped = false;
    Vec3 position{};  // the last position given; read while not in the crowd
    bool hasPath = false;
    bool partial = false;
    bool arrived = false;
    Vec3 requested{};  // the point asked for, re-requested by Warp and enabling
    NavPoint target;   // where the crowd was sent
    NavSteering steering = NavSteering::Full;
    bool inView = false;   // as of the last Update
    bool deferred = false;  // waited for its turn in the last Update
    float owed = 0;        // s of crowd time not yet stepped
    std::uint32_t interval = 1;  // frames between its turns (1: every frame), as of the last Update
  };

  Agent* Find(NavAgentId id);
  const Agent* Find(NavAgentId id) const;
  const dtCrowdAgent* CrowdAgent(const Agent& agent) const;
  bool InCrowd(const Agent& agent) const;
  Vec3 CurrentPosition(const Agent& agent) const;
  dtCrowdAgentParams DetourParams(const Agent& agent) const;
  void UpdateDetourParams(const Agent& agent);
  // Read-modify-write of one agent setting, sanitised; pushed to Detour when it uses it.
  void SetParam(NavAgentId id, float NavAgentParams::*field, float value, bool detourSeesIt);
  float Param(NavAgentId id, float NavAgentParams::*field) const;  // 0 for a stale id

  bool Place(Agent& agent, const Vec3& position);
  void TakeOut(Agent& agent);
  void Replace(Agent& agent, const Vec3& position);
  void DropPath(Agent& agent);
  bool RequestPath(Agent& agent, const Vec3& point);
  void FollowPath(Agent& agent);
  float PathLength(const float* start, const float* end, const dtPolyRef* path, int count) const;
  NavSteering SteeringFor(const Agent& agent, float distance, float range) const;
  // Frames between the turns of a distant agent `distance` from the focus.
  std::uint32_t IntervalFor(float distance, float range) const;
  // The view's cone half angle and forward length come in worked out once per Update.
  bool InView(const Agent& agent, float cosHalfAngle, float forwardLength) const;
  // Brings every agent in the crowd to the level its distance from the focus asks for, and to
  // the frames between its turns that go with it.
  void ApplySteeringLevels();
  // Steps every agent whose turn it is, one crowd step per distinct time owed.
  void StepAgents(float dt);

  NavMesh& mesh_;
  NavCrowdSettings settings_;
  std::unique_ptr<dtCrowd, CrowdFree> crowd_;
  std::unique_ptr<CrowdStep> step_;  // moves crowd_'s agents
  std::vector<Agent> agents_;
  std::vector<std::uint32_t> freeSlots_;
  int aliveCount_ = 0;
  std::optional<NavFocus> focus_;
  std::optional<NavView> view_;
  std::uint64_t frame_ = 0;  // Updates that moved the crowd; picks the distant agents' turn
  struct Step {
    float owed;
    int crowdIndex;
  };
  std::vector<Step> stepScratch_;
  std::vector<dtCrowdAgent*> passAgents_;  // one step's agents
  int passes_ = 0;  // crowd steps the last Update ran
  // Scratch for path searches, sized once so per-call work does not allocate.
  mutable std::vector<dtPolyRef> pathScratch_;
  mutable std::vector<float> cornerScratch_;
};

}  // namespace engine
