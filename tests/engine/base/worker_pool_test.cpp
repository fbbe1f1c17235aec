/*
 * Checks that a pool splits a loop into batches, runs each item once across the caller and the
 * workers, and has finished all of it when the call returns. Callbacks record into atomics, or
 * into elements that a single batch owns, and the calling thread judges the results afterwards.
 * The last test checks the count of usable cores on its own.
 */
#include "platform/engine/base/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Runs `loops` loops of `count` items and checks every item ran exactly once per loop, on a
// thread the pool names, in batches of at most `batch`.
void ExpectEveryItemOnce(WorkerPool& pool, int count, int batch, int loops) {
  // One counter per item, atomic so that an item wrongly given to two threads is still counted
  // correctly and shows up as a surplus.
  std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
  std::atomic<int> badThread{0};
  std::atomic<int> oversized{0};
  for (int loop = 0; loop < loops; ++loop) {
    pool.ForEach(count, batch, [&](int thread, int begin, int end) {
      // The caller counts as a thread too, so valid numbers run from 0 to the number of workers.
      // Problems are tallied here and asserted on the calling thread later.
      if (thread < 0 || thread >= pool.threads()) badThread.fetch_add(1);
      // Also catches an empty batch, not just one that is too long.
      if (end - begin > batch || begin >= end) oversized.fetch_add(1);
      for (int i = begin; i < end; ++i) runs[static_cast<size_t>(i)].fetch_add(1);
    });
  }
  for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<size_t>(i)].load(), loops) << "item " << i;
  EXPECT_EQ(badThread.load(), 0);
  EXPECT_EQ(oversized.load(), 0);
}

TEST(WorkerPoolTest, EveryItemRunsOnceWhateverTheWorkersAndBatches) {
  struct Case {
    int workers;
    int count;
    int batch;
  };
  // Covers no workers, fewer items than one batch, a last batch that is only partly filled, and a
  // single item shared among several threads.
  for (const Case& c : {Case{0, 100, 8}, Case{1, 100, 8}, Case{3, 1000, 8}, Case{3, 5, 8}, Case{3, 17, 1},
                        Case{2, 64, 0}, Case{3, 1, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.workers << " workers, " << c.count << " items, batch " << c.batch);
    WorkerPool pool(c.workers);
    EXPECT_EQ(pool.threads(), c.workers + 1);
    ExpectEveryItemOnce(pool, c.count, std::max(c.batch, 1), 200);
  }
}

TEST(WorkerPoolTest, NoWorkersRunsOnTheCallerAndNothingForNoItems) {
  WorkerPool pool(0);
  const std::thread::id caller = std::this_thread::get_id();
  // Plain variables are enough because everything is expected to run on this thread.
  bool elsewhere = false;
  int calls = 0;
  pool.ForEach(10, 3, [&](int thread, int, int) {
    elsewhere = elsewhere || thread != 0 || std::this_thread::get_id() != caller;
    ++calls;
  });
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(calls, 4);  // 3 + 3 + 3 + 1
  pool.ForEach(0, 3, [&](int, int, int) { ++calls; });
  EXPECT_EQ(calls, 4);
}

TEST(WorkerPoolTest, WorkersTakeShareOfALongLoopAndEveryWriteIsSeenAfterIt) {
  WorkerPool pool(3);
  // Deliberately not atomic: the batches write separate elements, and the end of the loop must
  // make those writes visible to the caller.
  std::vector<int> values(20000, 0);
  std::set<int> threadsSeen;
  std::vector<int> threadOf(values.size(), -1);
  // Slow enough items that the workers wake up and take some.
  for (int round = 0; round < 20 && threadsSeen.size() < 2; ++round) {
    pool.ForEach(static_cast<int>(values.size()), 16, [&](int thread, int begin, int end) {
      for (int i = begin; i < end; ++i) {
        uint32_t v = static_cast<uint32_t>(i);
        for (int k = 0; k < 200; ++k) v = v * 1103515245u + 12345u;
        // Setting the lowest bit keeps the result from being zero, so a zero can only mean that
        // the item was never written.
        values[static_cast<size_t>(i)] = static_cast<int>(v | 1u);
        threadOf[static_cast<size_t>(i)] = thread;
      }
    });
    for (size_t i = 0; i < values.size(); ++i) ASSERT_NE(values[i], 0) << "item " << i << " round " << round;
    threadsSeen = std::set<int>(threadOf.begin(), threadOf.end());
  }
  EXPECT_GE(threadsSeen.size(), 2u) << "the workers never took a batch";
}

TEST(WorkerPoolTest, AnIdlePoolSleepsAndWakesForTheNextLoop) {
  WorkerPool pool(2);
  std::atomic<int> runs{0};
  for (int loop = 0; loop < 3; ++loop) {
    // Longer than the workers spin: they sleep between these loops.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pool.ForEach(64, 1, [&](int, int begin, int end) { runs.fetch_add(end - begin); });
  }
  EXPECT_EQ(runs.load(), 3 * 64);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(UsableCoresTest, CountsTheCoresTheProcessMayUse) {
  const int cores = UsableCores();
  EXPECT_GE(cores, 1);
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. A process
  // limited to some cores can get less than this.
  EXPECT_LE(cores, static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)));
}

}  // namespace
}  // namespace engine
