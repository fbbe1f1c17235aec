#include "platform/engine/navigation/nav_crowd.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <DetourCommon.h>

namespace engine {
namespace {

// Polygons kept in a path search: the length of a crowd agent's corridor.
constexpr int kMaxPathPolys = CrowdStep::kCorridorPolys;
// Corners measured at once for the remaining distance; longer paths continue in a straight line.
constexpr int kMaxPathCorners = 64;
constexpr float kMinStoppingDistance = 0.01f;

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

NavAgentParams Sanitized(NavAgentParams p, float maxRadius) {
  const NavAgentParams defaults;
  p.radius = std::clamp(FiniteOr(p.radius, defaults.radius), 0.0f, maxRadius);
  p.height = std::max(FiniteOr(p.height, defaults.height), 0.01f);
  p.speed = std::max(FiniteOr(p.speed, defaults.speed), 0.0f);
  p.acceleration = std::max(FiniteOr(p.acceleration, defaults.acceleration), 0.0f);
  p.stoppingDistance =
      std::max(FiniteOr(p.stoppingDistance, defaults.stoppingDistance), kMinStoppingDistance);
  return p;
}

Vec3 ToVec3(const float* v) { return {v[0], v[1], v[2]}; }

void HaltAtOnce(dtCrowdAgent& agent) {
  dtVset(agent.vel, 0, 0, 0);
  dtVset(agent.nvel, 0, 0, 0);
  dtVset(agent.dvel, 0, 0, 0);
}

// Our agents' values on top of whatever else the Detour parameters hold.
void ApplyParams(dtCrowdAgentParams& p, const NavAgentParams& params, bool stopped) {
  p.radius = params.radius;
  p.height = params.height;
  p.maxAcceleration = params.acceleration;
  // Stopping is a zero top speed: Detour keeps the corridor and target of an agent that cannot
  // move, whereas its own reset calls drop them.
  p.maxSpeed = stopped ? 0.0f : params.speed;
  // Detour's sample ranges for a human agent, scaled with the radius (and kept > 0 as required).
  p.collisionQueryRange = std::max(12.0f * params.radius, 0.1f);
  p.pathOptimizationRange = std::max(30.0f * params.radius, 0.1f);
}

constexpr unsigned char kFullAvoidance = 0;
constexpr unsigned char kReducedAvoidance = 1;

void ApplySteering(dtCrowdAgentParams& p, NavSteering steering) {
  switch (steering) {
    case NavSteering::Full:
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      p.obstacleAvoidanceType = kFullAvoidance;
      break;
    case NavSteering::Reduced:
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      p.obstacleAvoidanceType = kReducedAvoidance;
      break;
    case NavSteering::Distant:
      // No velocity sampling and no path shortcuts: the corridor and separation keep it walking.
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
      p.obstacleAvoidanceType = kFullAvoidance;
      break;
  }
}

}  // namespace

void NavCrowd::CrowdFree::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }

NavCrowd::NavCrowd(NavMesh& mesh, const NavCrowdSettings& settings)
    : mesh_(mesh), settings_(settings) {
  settings_.maxAgents = std::max(settings_.maxAgents, 1);
  if (!(settings_.maxAgentRadius > 0) || !std::isfinite(settings_.maxAgentRadius)) {
    settings_.maxAgentRadius = NavCrowdSettings{}.maxAgentRadius;
  }
  crowd_.reset(dtAllocCrowd());
  // With the limits above, init fails only when its pools cannot be allocated.
  if (!crowd_ || !crowd_->init(settings_.maxAgents, settings_.maxAgentRadius, &mesh_.Detour())) {
    throw std::bad_alloc();
  }
  crowd_->getEditableFilter(0)->setIncludeFlags(kNavPolyWalkable);
  // Avoidance quality between Detour's "medium" and "high" presets.
  dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 7;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 3;
  crowd_->setObstacleAvoidanceParams(kFullAvoidance, &avoidance);
  // Detour's "low" preset for agents away from the focus.
  dtObstacleAvoidanceParams reduced = avoidance;
  reduced.adaptiveDivs = 5;
  reduced.adaptiveRings = 2;
  reduced.adaptiveDepth = 1;
  crowd_->setObstacleAvoidanceParams(kReducedAvoidance, &reduced);
  step_ = std::make_unique<CrowdStep>(*crowd_, mesh_.Detour(), std::max(settings_.workerThreads, 0));

  agents_.resize(static_cast<std::size_t>(settings_.maxAgents));
  freeSlots_.reserve(agents_.size());
  for (std::size_t slot = agents_.size(); slot > 0; --slot) {
    freeSlots_.push_back(static_cast<std::uint32_t>(slot - 1));
  }
  pathScratch_.resize(kMaxPathPolys);
  cornerScratch_.resize(kMaxPathCorners * 3);
}

NavCrowd::~NavCrowd() = default;

// ---- Agents ----------------------------------------------------------------------------------

NavAgentId NavCrowd::AddAgent(const Vec3& position, const NavAgentParams& params) {
  if (freeSlots_.empty()) return {};
  const std::uint32_t slot = freeSlots_.back();
  freeSlots_.pop_back();
  Agent& agent = agents_[slot];
  const std::uint32_t generation = agent.generation;
  agent = Agent{};
  agent.generation = generation;
  agent.alive = true;
  agent.params = Sanitized(params, settings_.maxAgentRadius);
  ++aliveCount_;
  Place(agent, position);
  return {slot, generation};
}

void NavCrowd::RemoveAgent(NavAgentId id) {
  Agent* agent = Find(id);
  if (!agent) return;
  TakeOut(*agent);
  agent->alive = false;
  ++agent->generation;
  freeSlots_.push_back(id.slot);
  --aliveCount_;
}

bool NavCrowd::Contains(NavAgentId id) const { return Find(id) != nullptr; }

void NavCrowd::SetEnabled(NavAgentId id, bool enabled) {
  Agent* agent = Find(id);
  if (!agent) return;
  if (!enabled) {
    TakeOut(*agent);
    DropPath(*agent);
    agent->enabled = false;
    return;
  }
  agent->enabled = true;
  Replace(*agent, CurrentPosition(*agent));
}

bool NavCrowd::IsEnabled(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->enabled;
}

bool NavCrowd::Warp(NavAgentId id, const Vec3& position) {
  Agent* agent = Find(id);
  if (!agent) return false;
  Replace(*agent, position);
  return InCrowd(*agent);
}

// ---- Paths -----------------------------------------------------------------------------------

bool NavCrowd::SetDestination(NavAgentId id, const Vec3& point) {
  Agent* agent = Find(id);
  if (!agent) return false;
  if (!InCrowd(*agent)) {
    DropPath(*agent);
    return false;
  }
  return RequestPath(*agent, point);
}

void NavCrowd::ResetPath(NavAgentId id) {
  if (Agent* agent = Find(id)) DropPath(*agent);
}

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
  Agent* agent = Find(id);
  if (!agent) return;
  agent->stopped = stopped;
  if (!InCrowd(*agent)) return;
  UpdateDetourParams(*agent);
  // A zero top speed alone lets the agent brake at its acceleration; stopping means now.
  if (stopped) HaltAtOnce(*crowd_->getEditableAgent(agent->crowdIndex));
}

bool NavCrowd::IsStopped(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->stopped;
}

// ---- Parameters ------------------------------------------------------------------------------

void NavCrowd::SetParam(NavAgentId id, float NavAgentParams::*field, float value, bool detourSeesIt) {
  Agent* agent = Find(id);
  if (!agent) return;
  NavAgentParams params = agent->params;
  params.*field = value;
  agent->params = Sanitized(params, settings_.maxAgentRadius);
  if (detourSeesIt) UpdateDetourParams(*agent);
}

float NavCrowd::Param(NavAgentId id, float NavAgentParams::*field) const {
  const Agent* agent = Find(id);
  return agent ? agent->params.*field : 0.0f;
}

void NavCrowd::SetSpeed(NavAgentId id, float metresPerSecond) {
  SetParam(id, &NavAgentParams::speed, metresPerSecond, true);
}

float NavCrowd::Speed(NavAgentId id) const { return Param(id, &NavAgentParams::speed); }

void NavCrowd::SetAcceleration(NavAgentId id, float metresPerSecondSquared) {
  SetParam(id, &NavAgentParams::acceleration, metresPerSecondSquared, true);
}

float NavCrowd::Acceleration(NavAgentId id) const { return Param(id, &NavAgentParams::acceleration); }

void NavCrowd::SetRadius(NavAgentId id, float metres) { SetParam(id, &NavAgentParams::radius, metres, true); }

float NavCrowd::Radius(NavAgentId id) const { return Param(id, &NavAgentParams::radius); }

// Arrival is decided here, not by Detour, so the crowd's copy needs no update.
void NavCrowd::SetStoppingDistance(NavAgentId id, float metres) {
  SetParam(id, &NavAgentParams::stoppingDistance, metres, false);
}

float NavCrowd::StoppingDistance(NavAgentId id) const { return Param(id, &NavAgentParams::stoppingDistance); }

// ---- State -----------------------------------------------------------------------------------

Vec3 NavCrowd::Position(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent ? CurrentPosition(*agent) : Vec3{};
}

Vec3 NavCrowd::Velocity(NavAgentId id) const {
  const Agent* agent = Find(id);
  if (!agent || !InCrowd(*agent)) return {};
  return ToVec3(CrowdAgent(*agent)->vel);
}

Vec3 NavCrowd::Destination(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->hasPath ? agent->target.position : Vec3{};
}

std::optional<Vec3> NavCrowd::RequestedDestination(NavAgentId id) const {
  const Agent* agent = Find(id);
  if (!agent || !agent->hasPath) return std::nullopt;
  return agent->requested;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
  const Agent* agent = Find(id);
  if (!agent || !agent->hasPath || !InCrowd(*agent)) return 0.0f;
  const dtCrowdAgent* crowdAgent = CrowdAgent(*agent);
  if (agent->arrived) return glm::distance(ToVec3(crowdAgent->npos), agent->target.position);
  const dtPathCorridor& corridor = crowdAgent->corridor;
  return PathLength(crowdAgent->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount());
}

bool NavCrowd::HasPath(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->hasPath;
}

bool NavCrowd::IsPathPartial(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->hasPath && agent->partial;
}

bool NavCrowd::IsOnMesh(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && InCrowd(*agent) && CrowdAgent(*agent)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavCrowd::PathPending(NavAgentId /*id*/) const {
  // SetDestination has its answer before it returns; there is never a search to wait for.
  return false;
}

bool NavCrowd::Arrived(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->hasPath && agent->arrived;
}

void NavCrowd::Update(float dt) {
  // Detour wants dt > 0; a paused game must not even run its path upkeep.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  ApplySteeringLevels();
  StepAgents(dt);
  ++frame_;
  // An agent that waited for its turn has not moved, and what it held was checked on its step.
  for (Agent& agent : agents_) {
    if (agent.alive && agent.hasPath && !agent.arrived && !agent.deferred && InCrowd(agent)) FollowPath(agent);
  }
}

void NavCrowd::SetFocus(const NavFocus& focus) { focus_ = focus; }

void NavCrowd::ClearFocus() { focus_.reset(); }

void NavCrowd::SetView(const NavView& view) { view_ = view; }

void NavCrowd::ClearView() { view_.reset(); }

bool NavCrowd::Deferred(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && agent->deferred;
}

NavSteering NavCrowd::Steering(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent ? agent->steering : NavSteering::Full;
}

int NavCrowd::StepInterval(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent && InCrowd(*agent) ? static_cast<int>(agent->interval) : 1;
}

// ---- Internals -------------------------------------------------------------------------------

NavSteering NavCrowd::SteeringFor(const Agent& agent, float distance, float range) const {
  // A neighbour within `range` that is inside the radius puts this agent within radius + range.
  if (!(distance > focus_->radius + range)) return NavSteering::Full;
  if (!(distance > focus_->radius + 3 * range)) return NavSteering::Reduced;
  return agent.inView ? NavSteering::Reduced : NavSteering::Distant;
}

std::uint32_t NavCrowd::IntervalFor(float distance, float range) const {
  const auto base = static_cast<std::uint32_t>(std::max(settings_.distantUpdateInterval, 1));
  const auto farthest = static_cast<std::uint32_t>(std::max(settings_.farthestUpdateInterval, 1));
  // Doubling keeps the turns nested: a slot's turn at twice the interval is one of its turns at
  // the interval, so the agents of one slot still step together.
  const float beyond = distance - (focus_->radius + 3 * range);
  std::uint32_t interval = base;
  for (float edge = 2 * range; beyond > edge && interval * 2 <= farthest; edge += 2 * range) interval *= 2;
  return interval;
}

bool NavCrowd::InView(const Agent& agent, float cosHalfAngle, float forwardLength) const {
  if (!view_ || !InCrowd(agent)) return false;
  const Vec3 offset = CurrentPosition(agent) - view_->position;
  const float distance = glm::length(offset);
  if (!(distance <= view_->range)) return false;
  if (!(forwardLength > 0)) return false;
  if (distance < 1e-4f) return true;  // at the apex
  return glm::dot(offset, view_->forward) >= cosHalfAngle * distance * forwardLength;
}

void NavCrowd::StepAgents(float dt) {
  stepScratch_.clear();
  for (std::size_t slot = 0; slot < agents_.size(); ++slot) {
    Agent& agent = agents_[slot];
    if (!agent.alive || !InCrowd(agent)) continue;
    agent.owed += dt;
    // Turns by slot: a slot keeps its turn, and the distant agents spread over the frames.
    agent.deferred = agent.interval > 1 && slot % agent.interval != frame_ % agent.interval;
    if (!agent.deferred) stepScratch_.push_back({agent.owed, agent.crowdIndex});
  }
  // One step per time owed, of the agents owing it alone: the agents stepping every frame go
  // first and never see the others, which stand beyond their neighbour ranges. Agents owing equal
  // time have owed it since the same frame (the same sums), so they share a step; without
  // distant agents that is one step of everyone. A step takes its agents in crowd order.
  std::sort(stepScratch_.begin(), stepScratch_.end(), [](const Step& a, const Step& b) {
    return a.owed < b.owed || (a.owed == b.owed && a.crowdIndex < b.crowdIndex);
  });
  passes_ = 0;
  for (auto pass = stepScratch_.begin(); pass != stepScratch_.end();) {
    const float owed = pass->owed;
    passAgents_.clear();
    for (; pass != stepScratch_.end() && pass->owed == owed; ++pass) {
      passAgents_.push_back(crowd_->getEditableAgent(pass->crowdIndex));
    }
    step_->Run(owed, passAgents_);
    ++passes_;
  }
  for (Agent& agent : agents_) {
    if (agent.alive && InCrowd(agent) && !agent.deferred) agent.owed = 0;
  }
}

void NavCrowd::ApplySteeringLevels() {
  const float cosHalfAngle = view_ ? std::cos(view_->halfAngle) : 1.0f;
  const float forwardLength = view_ ? glm::length(view_->forward) : 0.0f;
  for (Agent& agent : agents_) {
    if (!agent.alive || !InCrowd(agent)) continue;
    agent.inView = InView(agent, cosHalfAngle, forwardLength);
    NavSteering steering = NavSteering::Full;
    agent.interval = 1;
    if (focus_) {
      const float range = CrowdAgent(agent)->params.collisionQueryRange;
      const float distance = Distance(CurrentPosition(agent), focus_->point);
      steering = SteeringFor(agent, distance, range);
      // Only a walking agent waits for its turn (the distant level is never in view).
      if (steering == NavSteering::Distant && CrowdAgent(agent)->state == DT_CROWDAGENT_STATE_WALKING) {
        agent.interval = IntervalFor(distance, range);
      }
    }
    if (steering == agent.steering) continue;
    agent.steering = steering;
    dtCrowdAgentParams p = CrowdAgent(agent)->params;
    ApplySteering(p, steering);
    crowd_->updateAgentParameters(agent.crowdIndex, &p);
  }
}

NavCrowd::Agent* NavCrowd::Find(NavAgentId id) {
  if (id.slot >= agents_.size()) return nullptr;
  Agent& agent = agents_[id.slot];
  return agent.alive && agent.generation == id.generation ? &agent : nullptr;
}

const NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
  return const_cast<NavCrowd*>(this)->Find(id);
}

const dtCrowdAgent* NavCrowd::CrowdAgent(const Agent& agent) const {
  return crowd_->getAgent(agent.crowdIndex);
}

bool NavCrowd::InCrowd(const Agent& agent) const { return agent.crowdIndex >= 0; }

Vec3 NavCrowd::CurrentPosition(const Agent& agent) const {
  return InCrowd(agent) ? ToVec3(CrowdAgent(agent)->npos) : agent.position;
}

dtCrowdAgentParams NavCrowd::DetourParams(const Agent& agent) const {
  dtCrowdAgentParams p{};
  ApplyParams(p, agent.params, agent.stopped);
  p.separationWeight = 2.0f;
  ApplySteering(p, agent.steering);
  p.queryFilterType = 0;
  p.userData = nullptr;
  return p;
}

void NavCrowd::UpdateDetourParams(const Agent& agent) {
  if (!InCrowd(agent)) return;
  // Detour replaces the whole struct, so start from what it holds.
  dtCrowdAgentParams p = CrowdAgent(agent)->params;
  ApplyParams(p, agent.params, agent.stopped);
  crowd_->updateAgentParameters(agent.crowdIndex, &p);
}

bool NavCrowd::Place(Agent& agent, const Vec3& position) {
  agent.position = position;
  if (!agent.enabled) return false;
  // Our own reach decides "near the mesh"; the crowd then finds the snapped point trivially.
  const auto snapped = mesh_.FindNearest(position, settings_.placementHalfExtents);
  if (!snapped) return false;
  const dtCrowdAgentParams params = DetourParams(agent);
  const int index = crowd_->addAgent(&snapped->position.x, &params);
  if (index < 0) return false;
  if (crowd_->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) {
    crowd_->removeAgent(index);
    return false;
  }
  agent.crowdIndex = index;
  agent.owed = 0;
  agent.deferred = false;
  agent.interval = 1;
  return true;
}

void NavCrowd::TakeOut(Agent& agent) {
  if (!InCrowd(agent)) return;
  agent.position = CurrentPosition(agent);
  // Detour only marks the slot free and hands it to the next agent added.
  crowd_->removeAgent(agent.crowdIndex);
  agent.crowdIndex = -1;
  agent.deferred = false;
  agent.owed = 0;
  agent.interval = 1;
}

void NavCrowd::Replace(Agent& agent, const Vec3& position) {
  const bool hadPath = agent.hasPath;
  const Vec3 requested = agent.requested;
  TakeOut(agent);
  DropPath(agent);
  if (Place(agent, position) && hadPath) RequestPath(agent, requested);
}

void NavCrowd::DropPath(Agent& agent) {
  if (InCrowd(agent)) crowd_->resetMoveTarget(agent.crowdIndex);
  agent.hasPath = false;
  agent.partial = false;
  agent.arrived = false;
  agent.target = NavPoint{};
}

bool NavCrowd::RequestPath(Agent& agent, const Vec3& point) {
  const dtCrowdAgent* crowdAgent = CrowdAgent(agent);
  const dtQueryFilter* filter = crowd_->getFilter(crowdAgent->params.queryFilterType);
  const dtNavMeshQuery& query = mesh_.Query();

  // 1. Snap the destination to the mesh.
  const auto end = mesh_.FindNearest(point, settings_.destinationHalfExtents);
  const dtPolyRef start = crowdAgent->corridor.getFirstPoly();
  if (!end || start == 0) {
    DropPath(agent);
    return false;
  }

  // 2. Search the path now, so the answer does not wait for the crowd's next update.
  int count = 0;
  const dtStatus status =
      query.findPath(start, end->polygon, crowdAgent->npos, &end->position.x, filter,
                     pathScratch_.data(), &count, static_cast<int>(pathScratch_.size()));
  if (dtStatusFailed(status) || count == 0) {
    DropPath(agent);
    return false;
  }

  // 3. A partial path ends where the destination is closest; send the crowd there, so it
  //    arrives instead of re-planning towards a point it can never reach. A path cut short only
  //    by the buffer still reaches the destination, so it keeps the real end.
  NavPoint target = *end;
  const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT);
  if (partial && !dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
    target.polygon = pathScratch_[static_cast<std::size_t>(count - 1)];
    if (dtStatusFailed(query.closestPointOnPoly(target.polygon, &end->position.x,
                                                &target.position.x, nullptr))) {
      DropPath(agent);
      return false;
    }
  }

  // 4. Hand it to the crowd, which follows from its next update.
  CrowdStep::Follow(*crowd_->getEditableAgent(agent.crowdIndex), target.polygon, &target.position.x,
                    pathScratch_.data(), count);
  agent.hasPath = true;
  agent.partial = partial;
  agent.arrived = false;
  agent.requested = point;
  agent.target = target;
  return true;
}

void NavCrowd::FollowPath(Agent& agent) {
  const dtCrowdAgent* crowdAgent = CrowdAgent(agent);
  if (crowdAgent->state == DT_CROWDAGENT_STATE_INVALID ||
      crowdAgent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
    DropPath(agent);  // the path no longer holds
    return;
  }
  if (crowdAgent->targetState != DT_CROWDAGENT_TARGET_VALID) return;

  // Arrived when the end of the path is within the stopping distance on the ground plane and
  // on the agent's level.
  const float* at = crowdAgent->npos;
  const float* end = crowdAgent->corridor.getTarget();
  const float stop = agent.params.stoppingDistance;
  if (dtVdist2DSqr(at, end) > stop * stop || std::fabs(end[1] - at[1]) > agent.params.height) {
    return;
  }
  crowd_->resetMoveTarget(agent.crowdIndex);
  HaltAtOnce(*crowd_->getEditableAgent(agent.crowdIndex));
  agent.arrived = true;
}

float NavCrowd::PathLength(const float* start, const float* end, const dtPolyRef* path,
                           int count) const {
  int corners = 0;
  const dtStatus status = mesh_.Query().findStraightPath(
      start, end, path, count, cornerScratch_.data(), nullptr, nullptr, &corners,
      static_cast<int>(cornerScratch_.size() / 3));
  if (dtStatusFailed(status) || corners == 0) return dtVdist(start, end);
  float length = 0;
  for (int i = 1; i < corners; ++i) {
    length += dtVdist(&cornerScratch_[static_cast<std::size_t>(3 * (i - 1))],
                      &cornerScratch_[static_cast<std::size_t>(3 * i)]);
  }
  if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
    length += dtVdist(&cornerScratch_[static_cast<std::size_t>(3 * (corners - 1))], end);
  }
  return length;
}

}  // namespace engine
