#pragma once
// The run's random numbers. One seeded generator per run: the seed comes from the command line, so
// a headless run with the same seed replays exactly. Not thread-safe; owned by the main loop.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0);
  // Restarts the sequence as if newly built with `seed`.
  void Reseed(uint64_t seed);
  uint64_t Seed() const { return seed_; }

  // Uniform in [0, 1], both ends included (steps of 1 / (2^24 - 1)).
  float Value();
  // Uniform in [a, b], both ends included. a > b is allowed: the bounds are swapped.
  float Range(float a, float b);
  // Integer in [a, b): b is never returned. When a >= b, returns a.
  int Range(int a, int b);
  // Integer in [0, n). When n <= 0, returns 0.
  int Index(int n);

 private:
  // Unbiased integer in [0, n) for n >= 1.
  uint64_t Below(uint64_t n);

  uint64_t seed_ = 0;
  std::mt19937_64 engine_;
};

}  // namespace engine
