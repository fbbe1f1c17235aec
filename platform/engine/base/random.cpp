#include "platform/engine/base/random.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
constexpr int kValueBits = 24;  // a float's mantissa holds every step exactly
constexpr float kValueSteps = static_cast<float>((1u << kValueBits) - 1u);
}  // namespace

Random::Random(uint64_t seed) : seed_(seed), engine_(seed) {}

void Random::Reseed(uint64_t seed) {
  seed_ = seed;
  engine_.seed(seed);
}

float Random::Value() {
  // Top bits of the draw over (2^24 - 1): 0 and 1 are both reachable and every value is exact.
  const auto step = static_cast<uint32_t>(engine_() >> (64 - kValueBits));
  return static_cast<float>(step) / kValueSteps;
}

float Random::Range(float a, float b) {
  if (a > b) {
    std::swap(a, b);
  }
  const float t = Value();
  // Weighted sum rather than a + (b - a) * t: b - a overflows for bounds of opposite sign near the
  // float limits. Rounding may step just outside, so clamp back in.
  const float value = a * (1.0f - t) + b * t;
  return std::clamp(value, a, b);
}

int Random::Range(int a, int b) {
  if (a >= b) {
    return a;
  }
  // Computed in 64 bits: the span of two ints can exceed INT_MAX.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(Below(span)));
}

int Random::Index(int n) {
  if (n <= 0) {
    return 0;
  }
  return static_cast<int>(Below(static_cast<uint64_t>(n)));
}

uint64_t Random::Below(uint64_t n) {
  // Reject the few lowest draws that would make a plain modulo favour small results. Written out
  // rather than using std::uniform_int_distribution, whose algorithm differs between standard
  // libraries and would break replays across platforms.
  const uint64_t threshold = (0 - n) % n;
  for (;;) {
    const uint64_t draw = engine_();
    if (draw >= threshold) {
      return draw % n;
    }
  }
}

}  // namespace engine
