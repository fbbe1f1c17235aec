#pragma once
// Where the NPCs' frame time goes, for the benchmark that switches the count on: the time spent
// in their ray queries (sight and attack rays) and in the registry's closest-target search.
// Off, each measured step costs one test of a flag.

#include <chrono>
#include <cstdint>

namespace npc {

struct BehaviourCosts {
  bool enabled = false;
  double rayQuerySeconds = 0;
  int64_t rayQueries = 0;
  double registrySearchSeconds = 0;
  int64_t registrySearches = 0;
};

// The process's one count.
BehaviourCosts& Costs();

// Adds the time from its making to its end to `seconds`, and one to `count`, while counting.
class CostScope {
 public:
  CostScope(double& seconds, int64_t& count) : seconds_(Costs().enabled ? &seconds : nullptr), count_(count) {
    if (seconds_) start_ = std::chrono::steady_clock::now();
  }
  ~CostScope() {
    if (!seconds_) return;
    *seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    ++count_;
  }
  CostScope(const CostScope&) = delete;
  CostScope& operator=(const CostScope&) = delete;

 private:
  double* seconds_;
  int64_t& count_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace npc
