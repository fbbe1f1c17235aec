#pragma once
// One step of some of a Detour crowd's agents, done here instead of dtCrowd::update: the same
// stages and rules (neighbours from a grid of its own), so that each agent's own share (its walls, neighbours, corners, steering,
// avoidance and move along the mesh, most of a step) can run on worker threads. Within a stage
// an agent writes only its own data and reads its neighbours' data that the stage leaves alone,
// so the agents come out the same whichever thread ran them and however many there are.
//
// Paths do not go through Detour's request queue: the caller hands a searched path to Follow,
// and an agent whose corridor needs a new path gets one searched at once in the step.

#include <memory>
#include <span>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include "platform/engine/base/worker_pool.h"
#include "platform/engine/navigation/nav_mesh.h"

namespace engine {

class CrowdStep {
 public:
  // A corridor's most polygons: Detour gives each crowd agent's corridor room for 256 and takes
  // fewer than that (it asserts), so a longer path is cut here and searched again near its end.
  static constexpr int kCorridorPolys = 255;

  // `crowd` was made for `mesh`; both must outlive the step. Up to `workers` of the process's
  // shared pool help the caller (0: the caller alone); no thread is made here.
  CrowdStep(dtCrowd& crowd, const dtNavMesh& mesh, int workers);
  ~CrowdStep();
  CrowdStep(const CrowdStep&) = delete;
  CrowdStep& operator=(const CrowdStep&) = delete;

  // Moves `agents` (the crowd's, in its order) by dt > 0 seconds; the others stand aside: they
  // are not even neighbours.
  void Run(float dt, std::span<dtCrowdAgent* const> agents);

  // Sends the agent along `path` (count > 0 polygons from the one it stands on) to `end` on
  // polygon `endRef`: the path it follows from the next step.
  static void Follow(dtCrowdAgent& agent, dtPolyRef endRef, const float* end, const dtPolyRef* path, int count);

 private:
  struct QueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
  };
  struct AvoidanceFree {
    void operator()(dtObstacleAvoidanceQuery* query) const { dtFreeObstacleAvoidanceQuery(query); }
  };

  int IndexOf(const dtCrowdAgent& agent) const;
  const dtQueryFilter* FilterOf(const dtCrowdAgent& agent) const;
  // Runs body(thread, agent) over the walking agents of this step, on the pool when they are
  // many and this step uses the workers.
  template <class Body>
  void ForEachAgent(Body&& body);

  void CheckPaths(float dt);
  void Replan(dtCrowdAgent& agent);
  void OptimizeTopology(float dt);
  // Buckets this step's agents by where they stand, for FindNeighbours.
  void FillGrid();
  int Column(float x) const;  // the grid column or row holding x or z, clamped to the grid
  int Row(float z) const;
  int CellAt(float x, float z) const;
  // Walls, neighbours, corners and desired velocity of one agent.
  void Look(int thread, dtCrowdAgent& agent);
  void FindNeighbours(dtCrowdAgent& agent) const;
  void Steer(dtCrowdAgent& agent) const;
  void Avoid(int thread, dtCrowdAgent& agent);
  void ResolveCollisions();
  void MoveOnMesh(int thread, dtCrowdAgent& agent);

  dtCrowd& crowd_;
  dtCrowdAgent* agents_;  // the crowd's agents, indexed as its neighbour entries are
  WorkerPool& pool_;
  int helpers_ = 0;      // workers a step may borrow
  WorkerChoice choice_;  // whether they are worth it on this machine just now
  bool withWorkers_ = false;  // this step's choice
  std::vector<std::unique_ptr<dtNavMeshQuery, QueryFree>> queries_;  // one per thread
  std::unique_ptr<dtNavMeshQuery, QueryFree> replanQuery_;            // the caller's, for new paths
  std::vector<std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceFree>> avoidance_;
  // The neighbour grid: cells in rows, each cell's agents in a run of cellAgents_ starting at
  // cellStart_[cell] (runs of neighbouring cells in a row follow each other).
  double gridLowX_ = 0;
  double gridLowZ_ = 0;
  double gridInverseCell_ = 0;
  int gridColumns_ = 1;
  int gridRows_ = 1;
  std::vector<int> cellStart_;
  std::vector<int> cellFill_;
  std::vector<int> cellOf_;
  std::vector<dtCrowdAgent*> cellAgents_;
  std::span<dtCrowdAgent* const> active_;  // this step's agents, by crowd index
  std::vector<dtCrowdAgent*> walking_;  // the walking ones among them
  std::vector<dtPolyRef> pathScratch_;
};

}  // namespace engine
