#pragma once
// Times our code and its peer (the bare library doing the same work) in one loop, swapping which
// goes first every iteration, so a noisy stretch of the run or a warm cache favours neither.
// tools/bench reads the counters it reports:
//   ours_ns, peer_ns  time per item of each side
//   ratio             ours / peer
//   goal              the ratio we aim to stay under (absent when there is none)
// The benchmark's label says what the pair is; a label starting "speed-up" marks a pair of two
// different algorithms, where the ratio is a gain rather than an overhead.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace benchsupport {

class PairedTimer {
 public:
  using Clock = std::chrono::steady_clock;

  template <class Ours, class Peer>
  void Run(Ours&& ours, Peer&& peer) {
    if ((runs_++ & 1) == 0) {
      Time(ours, ours_);
      Time(peer, peer_);
    } else {
      Time(peer, peer_);
      Time(ours, ours_);
    }
  }

  // `itemsPerRun`: rays, frames, bakes... done by one side in one Run.
  void Report(benchmark::State& state, double itemsPerRun, double goal = 0) const {
    const double items = itemsPerRun * static_cast<double>(runs_);
    const double oursNs = std::chrono::duration<double, std::nano>(ours_).count() / items;
    const double peerNs = std::chrono::duration<double, std::nano>(peer_).count() / items;
    state.counters["ours_ns"] = oursNs;
    state.counters["peer_ns"] = peerNs;
    state.counters["ratio"] = peerNs > 0 ? oursNs / peerNs : 0;
    if (goal > 0) state.counters["goal"] = goal;
  }

 private:
  template <class Work>
  static void Time(Work& work, Clock::duration& total) {
    const auto start = Clock::now();
    work();
    total += Clock::now() - start;
  }

  Clock::duration ours_{};
  Clock::duration peer_{};
  std::uint64_t runs_ = 0;
};

}  // namespace benchsupport
