/*
 * Checks the seeded generator in two ways: exact replay of a sequence, and statistical bounds on
 * what the draws look like. Each test builds its own generators from fixed seeds, so a failure
 * repeats from run to run and no test depends on another. The float tests track the lowest and
 * highest draw to show that a range is both respected and filled, while the integer tests collect
 * the values seen and compare them with the exact expected set. Tolerances are sized against the
 * number of draws, so changing a count means reworking its tolerance.
 */
#include "platform/engine/base/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace engine {
namespace {

constexpr int kDraws = 20000;

// One draw of every kind, so a replay check covers them all interleaved.
std::vector<double> MixedSequence(Random& random) {
  // Floats and these small ints convert to double exactly, so comparing two vectors compares the
  // draws bit for bit in value, with no tolerance.
  std::vector<double> out;
  for (int i = 0; i < 200; ++i) {
    out.push_back(random.Value());
    out.push_back(random.Range(-3.5f, 8.0f));
    out.push_back(random.Range(-10, 10));
    out.push_back(random.Index(7));
  }
  return out;
}

TEST(RandomTest, SameSeedReplaysTheSameSequence) {
  Random first(42);
  Random second(42);
  const std::vector<double> expected = MixedSequence(first);
  EXPECT_EQ(MixedSequence(second), expected);

  // By now this generator is 800 draws in, so a match shows that reseeding drops all earlier
  // state.
  second.Reseed(42);
  EXPECT_EQ(MixedSequence(second), expected) << "reseeding restarts the sequence";
  EXPECT_EQ(second.Seed(), 42u);

  Random other(43);
  EXPECT_NE(MixedSequence(other), expected);
}

TEST(RandomTest, ValueStaysInTheUnitRangeAndCoversIt) {
  Random random(7);
  // Both trackers start at the opposite end, so the first draws replace them.
  float lowest = 1;
  float highest = 0;
  double sum = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
  }
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
  // The mean of 20000 even draws has a standard deviation near 0.002, which leaves about five
  // deviations of slack.
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

struct FloatRangeCase {
  float a;
  float b;
  float low;   // expected inclusive bounds of the results
  float high;
};

TEST(RandomTest, FloatRangeStaysWithinBothBounds) {
  const float big = std::numeric_limits<float>::max();
  const std::array<FloatRangeCase, 5> cases = {{
      {2.0f, 5.0f, 2.0f, 5.0f},
      {5.0f, 2.0f, 2.0f, 5.0f},  // reversed bounds are swapped
      {-1.0f, -1.0f, -1.0f, -1.0f},
      {-0.25f, 0.25f, -0.25f, 0.25f},
      {-big, big, -big, big},  // the span overflows a float; results must not
  }};
  for (const FloatRangeCase& c : cases) {
    Random random(11);
    float lowest = c.high;
    float highest = c.low;
    for (int i = 0; i < kDraws; ++i) {
      const float v = random.Range(c.a, c.b);
      ASSERT_TRUE(std::isfinite(v)) << c.a << ".." << c.b;
      ASSERT_GE(v, c.low) << c.a << ".." << c.b;
      ASSERT_LE(v, c.high) << c.a << ".." << c.b;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // The draws spread across the range rather than sticking to one end.
    const double span = static_cast<double>(c.high) - c.low;
    EXPECT_LE(lowest - static_cast<double>(c.low), span * 0.01) << c.a << ".." << c.b;
    EXPECT_LE(static_cast<double>(c.high) - highest, span * 0.01) << c.a << ".." << c.b;
  }
}

struct IntCase {
  const char* call;
  int a;
  int b;               // for Index, unused
  std::set<int> seen;  // exactly the values that must appear
};

TEST(RandomTest, IntegerRangesExcludeTheUpperBound) {
  const std::vector<IntCase> rangeCases = {
      {"Range", 0, 1, {0}},
      {"Range", -2, 2, {-2, -1, 0, 1}},
      {"Range", 3, 3, {3}},   // empty range returns a
      {"Range", 5, 2, {5}},   // reversed range returns a
      {"Index", 1, 0, {0}},
      {"Index", 4, 0, {0, 1, 2, 3}},
      {"Index", 0, 0, {0}},
      {"Index", -3, 0, {0}},
  };
  for (const IntCase& c : rangeCases) {
    Random random(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      // The string_view makes this a comparison of text; two const char pointers would compare
      // addresses.
      seen.insert(c.call == std::string_view("Range") ? random.Range(c.a, c.b)
                                                      : random.Index(c.a));
    }
    EXPECT_EQ(seen, c.seen) << c.call << "(" << c.a << ", " << c.b << ")";
  }
}

TEST(RandomTest, FullIntegerRangeDoesNotOverflow) {
  Random random(9);
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 1000; ++i) {
    const int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    sawNegative = sawNegative || v < 0;
    sawPositive = sawPositive || v > 0;
  }
  EXPECT_TRUE(sawNegative);
  EXPECT_TRUE(sawPositive);
  // With the upper bound excluded, only one value is left to return.
  EXPECT_EQ(random.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(RandomTest, IndexIsEvenlySpread) {
  Random random(1234);
  std::array<int, 6> counts{};
  for (int i = 0; i < 60000; ++i) {
    ++counts[static_cast<size_t>(random.Index(6))];
  }
  // 10000 expected per face with a standard deviation near 91: five deviations of slack.
  for (int count : counts) {
    EXPECT_NEAR(count, 10000, 460);
  }
}

}  // namespace
}  // namespace engine
