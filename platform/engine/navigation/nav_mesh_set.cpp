#include "platform/engine/navigation/nav_mesh_set.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/engine/base/worker_pool.h"
#include "platform/engine/navigation/nav_cache.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// How often the loader's thread looks at the other bakers' progress once its own work is done.
constexpr auto kProgressPoll = std::chrono::milliseconds(5);

// Raises a shared fraction, never lowers it: a rejected cache file restarts a job's own count.
void Raise(std::atomic<float>& fraction, float value) {
  float seen = fraction.load();
  while (value > seen && !fraction.compare_exchange_weak(seen, value)) {
  }
}

}  // namespace

std::string DescribeParts(const SceneNavInput& input, const std::vector<int>& parts) {
  if (parts.empty()) return "no dormant part active";
  std::string text;
  for (const int part : parts) {
    if (!text.empty()) text += ", ";
    text += "'" + input.parts.at(static_cast<std::size_t>(part)).path + "'";
  }
  return text + " active";
}

NavMeshSet::NavMeshSet(SceneNavInput input, std::filesystem::path cacheDir)
    : input_(std::move(input)), cacheDir_(std::move(cacheDir)) {}

NavMeshSetEntry NavMeshSet::Make(const std::vector<int>& parts, const NavProgress& progress) const {
  const Clock::time_point start = Clock::now();
  NavMeshSetEntry entry;
  entry.parts = parts;
  entry.colliderCount = input_.colliderCount;
  for (const int part : parts) entry.colliderCount += input_.parts.at(static_cast<std::size_t>(part)).colliderCount;
  const NavBuildInput geometry = CombinedGeometry(input_, parts);
  if (!geometry.indices.empty()) {
    NavLoadResult loaded = LoadOrBake(geometry, input_.settings, cacheDir_, progress);
    entry.fromCache = loaded.usedCache;
    entry.cacheFile = std::move(loaded.cacheFile);
    entry.cacheNote = std::move(loaded.cacheNote);
    entry.firstBake = loaded.firstBake;
    entry.error = std::move(loaded.error);
    entry.mesh = std::move(loaded.mesh);
  }
  entry.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return entry;
}

std::string NavMeshSet::Prepare(unsigned threads, const std::function<void(float)>& progress) {
  // 1. The sets every load prepares: none active, and each part alone.
  std::vector<std::vector<int>> jobs;
  if (!input_.geometry.indices.empty()) jobs.push_back({});
  for (int part = 0; part < static_cast<int>(input_.parts.size()); ++part) jobs.push_back({part});
  if (jobs.empty()) return {};

  // 2. The caller and the shared pool's workers take the next job until none is left. Bakes
  //    touch only their own data; the results are written to slots of their own and read after
  //    every job is done. Progress is reported on the caller's thread only.
  const std::size_t count = jobs.size();
  std::vector<NavMeshSetEntry> results(count);
  std::vector<std::string> failures(count);
  const auto fractions = std::make_unique<std::atomic<float>[]>(count);
  auto reportOverall = [&] {
    if (!progress) return;
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += fractions[i].load();
    progress(sum / static_cast<float>(count));
  };
  auto bake = [&](int thread, int begin, int end) {
    for (auto job = static_cast<std::size_t>(begin); job < static_cast<std::size_t>(end); ++job) {
      const bool onCallersThread = thread == 0;
      const NavProgress own = [&, job, onCallersThread](float fraction) {
        Raise(fractions[job], fraction);
        if (onCallersThread) reportOverall();
      };
      try {
        results[job] = Make(jobs[job], own);
      } catch (const std::exception& error) {
        failures[job] = error.what();
      } catch (...) {
        failures[job] = "an unknown error";
      }
      Raise(fractions[job], 1.0f);
      if (onCallersThread) reportOverall();
    }
  };
  LoopOptions options;
  options.helpers = static_cast<int>(std::min<std::size_t>(std::max(threads, 1u), count)) - 1;
  // A bake is long: it waits for a crowd step that holds the pool rather than bake alone.
  options.waitForPool = true;
  options.whileWaiting = reportOverall;
  options.pollEvery = std::chrono::duration_cast<std::chrono::milliseconds>(kProgressPoll);
  WorkerPool::Shared().ForEach(static_cast<int>(count), 1, bake, options);
  reportOverall();

  // 3. Keep them, or say which failed.
  for (std::size_t job = 0; job < count; ++job) {
    std::string error = !failures[job].empty() ? failures[job] : results[job].error;
    if (!error.empty()) return "with " + DescribeParts(input_, jobs[job]) + ": " + error;
  }
  for (std::size_t job = 0; job < count; ++job) entries_[jobs[job]] = std::move(results[job]);
  return {};
}

const NavMeshSetEntry& NavMeshSet::Obtain(const std::vector<int>& parts) {
  if (auto found = entries_.find(parts); found != entries_.end()) return found->second;
  return entries_[parts] = Make(parts, {});
}

}  // namespace engine
