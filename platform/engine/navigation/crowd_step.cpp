#include "platform/engine/navigation/crowd_step.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <DetourCommon.h>

namespace engine {
namespace {

// Detour's own crowd figures, so that agents steer as they would under dtCrowd::update.
constexpr int kQueryNodes = 512;          // search nodes of each thread's mesh query
// The neighbour grid's most cells per agent it holds: a crowd spread wider takes larger cells.
constexpr std::size_t kGridCellsPerAgent = 4;
constexpr std::size_t kGridFewestCells = 64;
constexpr int kPathCheckLookAhead = 10;   // corridor polygons checked, and "near the path's end"
constexpr float kReplanDelay = 1.0f;      // s before a path that ends short is searched again
constexpr float kTopologyTime = 0.5f;     // s between an agent's corridor topology checks
constexpr int kAvoidanceCircles = DT_CROWDAGENT_MAX_NEIGHBOURS;
constexpr int kAvoidanceSegments = 8;    // a local boundary's most walls
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolveFactor = 0.7f;
// Agents a thread takes at a time; a step with fewer than two batches stays on the caller.
constexpr int kAgentsPerBatch = 8;

// Agents go to points only: NavCrowd never asks Detour for a velocity target.
bool HasTarget(const dtCrowdAgent& agent) { return agent.targetState != DT_CROWDAGENT_TARGET_NONE; }

// Inserts a neighbour by distance, nearest first (equals by crowd index), keeping at most `most`.
int AddNeighbour(int index, float distance, dtCrowdNeighbour* neighbours, int count, int most) {
  auto before = [&](const dtCrowdNeighbour& other) {
    return distance < other.dist || (distance == other.dist && index < other.idx);
  };
  if (count >= most && !before(neighbours[count - 1])) return count;
  int slot = std::min(count, most - 1);
  while (slot > 0 && before(neighbours[slot - 1])) {
    neighbours[slot] = neighbours[slot - 1];
    --slot;
  }
  neighbours[slot] = dtCrowdNeighbour{};
  neighbours[slot].idx = index;
  neighbours[slot].dist = distance;
  return std::min(count + 1, most);
}

// Towards the first corner, bent towards the second as the first comes near: turns begin before
// the corner.
void SmoothSteerDirection(const dtCrowdAgent& agent, float* direction) {
  if (agent.ncorners == 0) {
    dtVset(direction, 0, 0, 0);
    return;
  }
  const float* first = &agent.cornerVerts[0];
  const float* second = &agent.cornerVerts[std::min(1, agent.ncorners - 1) * 3];
  float toFirst[3];
  float toSecond[3];
  dtVsub(toFirst, first, agent.npos);
  dtVsub(toSecond, second, agent.npos);
  toFirst[1] = 0;
  toSecond[1] = 0;
  const float firstLength = dtVlen(toFirst);
  const float secondLength = dtVlen(toSecond);
  if (secondLength > 0.001f) dtVscale(toSecond, toSecond, 1.0f / secondLength);
  direction[0] = toFirst[0] - toSecond[0] * firstLength * 0.5f;
  direction[1] = 0;
  direction[2] = toFirst[2] - toSecond[2] * firstLength * 0.5f;
  dtVnormalize(direction);
}

void StraightSteerDirection(const dtCrowdAgent& agent, float* direction) {
  if (agent.ncorners == 0) {
    dtVset(direction, 0, 0, 0);
    return;
  }
  dtVsub(direction, &agent.cornerVerts[0], agent.npos);
  direction[1] = 0;
  dtVnormalize(direction);
}

// Distance left to the path's end when its last corner is in sight, at most `range`.
float DistanceToGoal(const dtCrowdAgent& agent, float range) {
  if (agent.ncorners == 0) return range;
  const bool endOfPath = (agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
  if (endOfPath) return std::min(dtVdist2D(agent.npos, &agent.cornerVerts[(agent.ncorners - 1) * 3]), range);
  return range;
}

// Velocity towards the avoided one, changed by at most the agent's acceleration.
void Integrate(dtCrowdAgent& agent, float dt) {
  const float maxDelta = agent.params.maxAcceleration * dt;
  float change[3];
  dtVsub(change, agent.nvel, agent.vel);
  const float size = dtVlen(change);
  if (size > maxDelta) dtVscale(change, change, maxDelta / size);
  dtVadd(agent.vel, agent.vel, change);
  if (dtVlen(agent.vel) > 0.0001f) {
    dtVmad(agent.npos, agent.npos, agent.vel, dt);
  } else {
    dtVset(agent.vel, 0, 0, 0);
  }
}

}  // namespace

CrowdStep::CrowdStep(dtCrowd& crowd, const dtNavMesh& mesh, int workers)
    : crowd_(crowd),
      agents_(crowd.getEditableAgent(0)),
      pool_(WorkerPool::Shared()),
      helpers_(std::clamp(workers, 0, pool_.workers())) {
  for (int thread = 0; thread <= helpers_; ++thread) {
    queries_.emplace_back(dtAllocNavMeshQuery());
    avoidance_.emplace_back(dtAllocObstacleAvoidanceQuery());
    if (!queries_.back() || dtStatusFailed(queries_.back()->init(&mesh, kQueryNodes)) || !avoidance_.back() ||
        !avoidance_.back()->init(kAvoidanceCircles, kAvoidanceSegments)) {
      throw std::bad_alloc();
    }
  }
  // A new path for a corridor searches as far as a new destination's search does.
  replanQuery_.reset(dtAllocNavMeshQuery());
  if (!replanQuery_ || dtStatusFailed(replanQuery_->init(&mesh, NavMesh::kQueryNodes))) throw std::bad_alloc();
  const int agents = crowd_.getAgentCount();
  walking_.reserve(static_cast<std::size_t>(agents));
  pathScratch_.resize(kCorridorPolys);
}

CrowdStep::~CrowdStep() = default;

void CrowdStep::Follow(dtCrowdAgent& agent, dtPolyRef endRef, const float* end, const dtPolyRef* path, int count) {
  if (count <= 0) return;
  count = std::min(count, kCorridorPolys);
  agent.corridor.setCorridor(end, path, count);
  agent.boundary.reset();
  agent.partial = path[count - 1] != endRef;
  agent.targetRef = endRef;
  dtVcopy(agent.targetPos, end);
  agent.targetPathqRef = DT_PATHQ_INVALID;
  agent.targetReplan = false;
  agent.targetState = DT_CROWDAGENT_TARGET_VALID;
  agent.targetReplanTime = 0;
}

int CrowdStep::IndexOf(const dtCrowdAgent& agent) const { return static_cast<int>(&agent - agents_); }

const dtQueryFilter* CrowdStep::FilterOf(const dtCrowdAgent& agent) const {
  return crowd_.getFilter(agent.params.queryFilterType);
}

template <class Body>
void CrowdStep::ForEachAgent(Body&& body) {
  const int count = static_cast<int>(walking_.size());
  if (!withWorkers_) {
    for (dtCrowdAgent* agent : walking_) body(0, *agent);
    return;
  }
  LoopOptions options;
  options.helpers = helpers_;
  pool_.ForEach(count, kAgentsPerBatch, [&](int thread, int begin, int end) {
    for (int i = begin; i < end; ++i) body(thread, *walking_[static_cast<std::size_t>(i)]);
  }, options);
}

void CrowdStep::Run(float dt, std::span<dtCrowdAgent* const> agents) {
  const auto started = std::chrono::steady_clock::now();
  active_ = agents;

  CheckPaths(dt);
  OptimizeTopology(dt);
  FillGrid();

  walking_.clear();
  for (dtCrowdAgent* agent : active_) {
    if (agent->state == DT_CROWDAGENT_STATE_WALKING) walking_.push_back(agent);
  }
  // Few agents stay on the caller; many use the workers while they measure faster than the
  // caller alone (either way the agents come out the same).
  const bool parallel = helpers_ > 0 && static_cast<int>(walking_.size()) >= 2 * kAgentsPerBatch;
  withWorkers_ = parallel && choice_.useWorkers();
  // Every agent's look round uses only its own data and where the others stand, which no one
  // changes until they move; avoidance then reads the neighbours' wishes from the look round.
  ForEachAgent([this](int thread, dtCrowdAgent& agent) { Look(thread, agent); });
  ForEachAgent([this](int thread, dtCrowdAgent& agent) { Avoid(thread, agent); });
  for (dtCrowdAgent* agent : walking_) Integrate(*agent, dt);
  ResolveCollisions();
  ForEachAgent([this](int thread, dtCrowdAgent& agent) { MoveOnMesh(thread, agent); });
  active_ = {};
  if (parallel) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    choice_.Record(withWorkers_, took.count() / static_cast<double>(walking_.size()));
  }
}

void CrowdStep::CheckPaths(float dt) {
  dtNavMeshQuery& query = *queries_[0];
  for (dtCrowdAgent* agent : active_) {
    if (agent->state != DT_CROWDAGENT_STATE_WALKING) continue;
    agent->targetReplanTime += dt;
    const dtQueryFilter* filter = FilterOf(*agent);
    bool replan = false;

    // 1. Where it stands: back onto the mesh, or out of it when no polygon is near.
    dtPolyRef standing = agent->corridor.getFirstPoly();
    float position[3];
    dtVcopy(position, agent->npos);
    if (!query.isValidPolyRef(standing, filter)) {
      float nearest[3];
      dtVcopy(nearest, position);
      standing = 0;
      query.findNearestPoly(agent->npos, crowd_.getQueryHalfExtents(), filter, &standing, nearest);
      dtVcopy(position, nearest);
      if (standing == 0) {
        agent->corridor.reset(0, position);
        agent->partial = false;
        agent->boundary.reset();
        agent->state = DT_CROWDAGENT_STATE_INVALID;
        continue;
      }
      agent->corridor.fixPathStart(standing, position);
      agent->boundary.reset();
      dtVcopy(agent->npos, position);
      replan = true;
    }
    if (!HasTarget(*agent)) continue;

    // 2. Where it goes: a target polygon gone is looked for again near the target.
    if (agent->targetState != DT_CROWDAGENT_TARGET_FAILED) {
      if (!query.isValidPolyRef(agent->targetRef, filter)) {
        float nearest[3];
        dtVcopy(nearest, agent->targetPos);
        agent->targetRef = 0;
        query.findNearestPoly(agent->targetPos, crowd_.getQueryHalfExtents(), filter, &agent->targetRef, nearest);
        dtVcopy(agent->targetPos, nearest);
        replan = true;
      }
      if (agent->targetRef == 0) {
        agent->corridor.reset(standing, position);
        agent->partial = false;
        agent->targetState = DT_CROWDAGENT_TARGET_NONE;
        continue;
      }
    }

    // 3. The corridor ahead broken, or a path that ends short of the target with its end near.
    if (!agent->corridor.isValid(kPathCheckLookAhead, &query, filter)) replan = true;
    if (agent->targetState == DT_CROWDAGENT_TARGET_VALID && agent->targetReplanTime > kReplanDelay &&
        agent->corridor.getPathCount() < kPathCheckLookAhead && agent->corridor.getLastPoly() != agent->targetRef) {
      replan = true;
    }
    if (replan) Replan(*agent);
  }
}

void CrowdStep::Replan(dtCrowdAgent& agent) {
  dtNavMeshQuery& query = *replanQuery_;
  const dtQueryFilter* filter = FilterOf(agent);
  int count = 0;
  const dtStatus status = query.findPath(agent.corridor.getFirstPoly(), agent.targetRef, agent.npos, agent.targetPos,
                                         filter, pathScratch_.data(), &count, kCorridorPolys);
  if (dtStatusFailed(status) || count == 0) {
    agent.targetState = DT_CROWDAGENT_TARGET_FAILED;
    agent.targetReplanTime = 0;
    return;
  }
  // As for a new destination: a path that cannot reach the target ends where it comes closest;
  // one cut short by the buffer keeps the target and is searched again near its end.
  dtPolyRef endRef = agent.targetRef;
  float end[3];
  dtVcopy(end, agent.targetPos);
  const dtPolyRef last = pathScratch_[static_cast<std::size_t>(count - 1)];
  if (last != endRef && !dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
    if (dtStatusFailed(query.closestPointOnPoly(last, agent.targetPos, end, nullptr))) {
      agent.targetState = DT_CROWDAGENT_TARGET_FAILED;
      return;
    }
    endRef = last;
  }
  Follow(agent, endRef, end, pathScratch_.data(), count);
}

void CrowdStep::OptimizeTopology(float dt) {
  // One agent a step, the one waiting longest (the first of equals).
  dtCrowdAgent* longest = nullptr;
  for (dtCrowdAgent* agent : active_) {
    if (agent->state != DT_CROWDAGENT_STATE_WALKING || !HasTarget(*agent)) continue;
    if ((agent->params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) == 0) continue;
    agent->topologyOptTime += dt;
    if (agent->topologyOptTime >= kTopologyTime && (!longest || agent->topologyOptTime > longest->topologyOptTime)) {
      longest = agent;
    }
  }
  if (longest) {
    longest->corridor.optimizePathTopology(queries_[0].get(), FilterOf(*longest));
    longest->topologyOptTime = 0;
  }
}

void CrowdStep::FillGrid() {
  // Square cells as wide as the largest neighbour range, over the agents' ground extent, each
  // cell's agents in crowd order.
  float lowX = 0, lowZ = 0, highX = 0, highZ = 0;
  float range = 0.1f;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    const float* p = active_[i]->npos;
    lowX = i == 0 ? p[0] : std::min(lowX, p[0]);
    highX = i == 0 ? p[0] : std::max(highX, p[0]);
    lowZ = i == 0 ? p[2] : std::min(lowZ, p[2]);
    highZ = i == 0 ? p[2] : std::max(highZ, p[2]);
    range = std::max(range, active_[i]->params.collisionQueryRange);
  }
  const std::size_t mostCells = std::max(kGridFewestCells, kGridCellsPerAgent * active_.size());
  const double width = double(highX) - lowX;
  const double depth = double(highZ) - lowZ;
  double cell = range;
  if (!std::isfinite(width) || !std::isfinite(depth)) {
    cell = std::numeric_limits<double>::infinity();  // one cell for all
  } else {
    while ((std::floor(width / cell) + 1) * (std::floor(depth / cell) + 1) > double(mostCells)) cell *= 2;
  }
  gridLowX_ = lowX;
  gridLowZ_ = lowZ;
  gridInverseCell_ = std::isfinite(cell) ? 1.0 / cell : 0.0;
  gridColumns_ = std::isfinite(cell) ? static_cast<int>(std::floor(width / cell)) + 1 : 1;
  gridRows_ = std::isfinite(cell) ? static_cast<int>(std::floor(depth / cell)) + 1 : 1;

  cellStart_.assign(static_cast<std::size_t>(gridColumns_) * gridRows_ + 1, 0);
  cellOf_.resize(active_.size());
  for (std::size_t i = 0; i < active_.size(); ++i) {
    cellOf_[i] = CellAt(active_[i]->npos[0], active_[i]->npos[2]);
    ++cellStart_[static_cast<std::size_t>(cellOf_[i]) + 1];
  }
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellAgents_.resize(active_.size());
  cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < active_.size(); ++i) {
    cellAgents_[static_cast<std::size_t>(cellFill_[static_cast<std::size_t>(cellOf_[i])]++)] = active_[i];
  }
}

int CrowdStep::Column(float x) const {
  const double column = std::floor((double(x) - gridLowX_) * gridInverseCell_);
  return static_cast<int>(std::clamp(column, 0.0, double(gridColumns_ - 1)));
}

int CrowdStep::Row(float z) const {
  const double row = std::floor((double(z) - gridLowZ_) * gridInverseCell_);
  return static_cast<int>(std::clamp(row, 0.0, double(gridRows_ - 1)));
}

int CrowdStep::CellAt(float x, float z) const { return Row(z) * gridColumns_ + Column(x); }

void CrowdStep::Look(int thread, dtCrowdAgent& agent) {
  dtNavMeshQuery* query = queries_[static_cast<std::size_t>(thread)].get();
  const dtQueryFilter* filter = FilterOf(agent);

  // The walls round it, again once it has walked a quarter of its neighbour range.
  const float wallsRange = agent.params.collisionQueryRange * 0.25f;
  if (dtVdist2DSqr(agent.npos, agent.boundary.getCenter()) > dtSqr(wallsRange) ||
      !agent.boundary.isValid(query, filter)) {
    agent.boundary.update(agent.corridor.getFirstPoly(), agent.npos, agent.params.collisionQueryRange, query,
                          filter);
  }
  FindNeighbours(agent);

  if (!HasTarget(agent)) return;
  // The next corners, and a shortcut when the one after the next is in plain view.
  agent.ncorners = agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys,
                                              DT_CROWDAGENT_MAX_CORNERS, query, filter);
  if ((agent.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && agent.ncorners > 0) {
    const float* target = &agent.cornerVerts[std::min(1, agent.ncorners - 1) * 3];
    agent.corridor.optimizePathVisibility(target, agent.params.pathOptimizationRange, query, filter);
  }
  Steer(agent);
}

void CrowdStep::FindNeighbours(dtCrowdAgent& agent) const {
  // Every agent within the neighbour range on the ground and overlapping in height; the nearest
  // ones kept.
  const float range = agent.params.collisionQueryRange;
  const int firstColumn = Column(agent.npos[0] - range), lastColumn = Column(agent.npos[0] + range);
  const int firstRow = Row(agent.npos[2] - range), lastRow = Row(agent.npos[2] + range);
  int count = 0;
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(gridColumns_);
    const int begin = cellStart_[rowStart + static_cast<std::size_t>(firstColumn)];
    const int end = cellStart_[rowStart + static_cast<std::size_t>(lastColumn) + 1];
    for (int k = begin; k < end; ++k) {
      const dtCrowdAgent& other = *cellAgents_[static_cast<std::size_t>(k)];
      if (&other == &agent) continue;
      float offset[3];
      dtVsub(offset, agent.npos, other.npos);
      if (dtMathFabsf(offset[1]) >= (agent.params.height + other.params.height) / 2.0f) continue;
      offset[1] = 0;
      const float distanceSquared = dtVlenSqr(offset);
      if (distanceSquared > dtSqr(range)) continue;
      count = AddNeighbour(IndexOf(other), distanceSquared, agent.neis, count, DT_CROWDAGENT_MAX_NEIGHBOURS);
    }
  }
  agent.nneis = count;
}

void CrowdStep::Steer(dtCrowdAgent& agent) const {
  float desired[3] = {0, 0, 0};
  if (agent.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS) {
    SmoothSteerDirection(agent, desired);
  } else {
    StraightSteerDirection(agent, desired);
  }
  // Slowing down over the last two radii of the path.
  const float slowDownRadius = agent.params.radius * 2;
  const float speedScale = DistanceToGoal(agent, slowDownRadius) / slowDownRadius;
  agent.desiredSpeed = agent.params.maxSpeed;
  dtVscale(desired, desired, agent.desiredSpeed * speedScale);

  // Away from neighbours, the more the nearer, within the desired speed.
  if (agent.params.updateFlags & DT_CROWD_SEPARATION) {
    const float separationDistance = agent.params.collisionQueryRange;
    const float inverseDistance = 1.0f / separationDistance;
    const float weight = agent.params.separationWeight;
    float pushes = 0;
    float push[3] = {0, 0, 0};
    for (int j = 0; j < agent.nneis; ++j) {
      const dtCrowdAgent& other = agents_[agent.neis[j].idx];
      float away[3];
      dtVsub(away, agent.npos, other.npos);
      away[1] = 0;
      const float distanceSquared = dtVlenSqr(away);
      if (distanceSquared < 0.00001f) continue;
      if (distanceSquared > dtSqr(separationDistance)) continue;
      const float distance = dtMathSqrtf(distanceSquared);
      const float strength = weight * (1.0f - dtSqr(distance * inverseDistance));
      dtVmad(push, push, away, strength / distance);
      pushes += 1.0f;
    }
    if (pushes > 0.0001f) {
      dtVmad(desired, desired, push, 1.0f / pushes);
      const float speedSquared = dtVlenSqr(desired);
      const float desiredSquared = dtSqr(agent.desiredSpeed);
      if (speedSquared > desiredSquared) dtVscale(desired, desired, desiredSquared / speedSquared);
    }
  }
  dtVcopy(agent.dvel, desired);
}

void CrowdStep::Avoid(int thread, dtCrowdAgent& agent) {
  if ((agent.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) == 0) {
    dtVcopy(agent.nvel, agent.dvel);
    return;
  }
  dtObstacleAvoidanceQuery& avoidance = *avoidance_[static_cast<std::size_t>(thread)];
  avoidance.reset();
  for (int j = 0; j < agent.nneis; ++j) {
    const dtCrowdAgent& other = agents_[agent.neis[j].idx];
    avoidance.addCircle(other.npos, other.params.radius, other.vel, other.dvel);
  }
  // Only the walls it faces from its side.
  for (int j = 0; j < agent.boundary.getSegmentCount(); ++j) {
    const float* segment = agent.boundary.getSegment(j);
    if (dtTriArea2D(agent.npos, segment, segment + 3) < 0.0f) continue;
    avoidance.addSegment(segment, segment + 3);
  }
  avoidance.sampleVelocityAdaptive(agent.npos, agent.params.radius, agent.desiredSpeed, agent.vel, agent.dvel,
                                   agent.nvel, crowd_.getObstacleAvoidanceParams(agent.params.obstacleAvoidanceType),
                                   nullptr);
}

void CrowdStep::ResolveCollisions() {
  // Overlapping agents pushed apart a share of their overlap each round; every push of a round
  // is worked out before any is applied.
  for (int iteration = 0; iteration < kCollisionIterations; ++iteration) {
    for (dtCrowdAgent* agent : walking_) {
      const int self = IndexOf(*agent);
      dtVset(agent->disp, 0, 0, 0);
      float pushes = 0;
      for (int j = 0; j < agent->nneis; ++j) {
        const dtCrowdAgent& other = agents_[agent->neis[j].idx];
        float away[3];
        dtVsub(away, agent->npos, other.npos);
        away[1] = 0;
        float distance = dtVlenSqr(away);
        const float reach = agent->params.radius + other.params.radius;
        if (distance > dtSqr(reach)) continue;
        distance = dtMathSqrtf(distance);
        float overlap = reach - distance;
        if (distance < 0.0001f) {
          // On top of each other: opposite sideways pushes, chosen by index.
          if (self > agent->neis[j].idx) {
            dtVset(away, -agent->dvel[2], 0, agent->dvel[0]);
          } else {
            dtVset(away, agent->dvel[2], 0, -agent->dvel[0]);
          }
          overlap = 0.01f;
        } else {
          overlap = (1.0f / distance) * (overlap * 0.5f) * kCollisionResolveFactor;
        }
        dtVmad(agent->disp, agent->disp, away, overlap);
        pushes += 1.0f;
      }
      if (pushes > 0.0001f) dtVscale(agent->disp, agent->disp, 1.0f / pushes);
    }
    for (dtCrowdAgent* agent : walking_) dtVadd(agent->npos, agent->npos, agent->disp);
  }
}

void CrowdStep::MoveOnMesh(int thread, dtCrowdAgent& agent) {
  dtNavMeshQuery* query = queries_[static_cast<std::size_t>(thread)].get();
  agent.corridor.movePosition(agent.npos, query, FilterOf(agent));
  dtVcopy(agent.npos, agent.corridor.getPos());
  // Without a path the corridor keeps only the polygon it stands on.
  if (!HasTarget(agent)) {
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.npos);
    agent.partial = false;
  }
}

}  // namespace engine
