#include "platform/engine/base/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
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

// The threads of a loop of slow items, on `pool` with these options.
std::set<int> ThreadsOfALoop(WorkerPool& pool, const LoopOptions& options, int rounds = 20) {
  std::set<int> seen;
  std::mutex mutex;
  for (int round = 0; round < rounds; ++round) {
    pool.ForEach(64, 1, [&](int thread, int, int) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(thread);
    }, options);
  }
  return seen;
}

TEST(WorkerPoolTest, ALoopUsesNoMoreWorkersThanItAsksFor) {
  WorkerPool pool(3);
  for (const int helpers : {0, 1, 2}) {
    LoopOptions options;
    options.helpers = helpers;
    const std::set<int> seen = ThreadsOfALoop(pool, options);
    SCOPED_TRACE(::testing::Message() << helpers << " helpers");
    EXPECT_TRUE(seen.count(0));
    EXPECT_LE(*seen.rbegin(), helpers) << "a thread index beyond the loop's scratch";
  }
  LoopOptions many;
  many.helpers = 50;
  EXPECT_LE(*ThreadsOfALoop(pool, many).rbegin(), 3);
}

// A loop asked for while another thread's loop holds the pool: alone at once, or after it.
TEST(WorkerPoolTest, ALoopFromAnotherThreadRunsAloneOrWaitsForThePool) {
  WorkerPool pool(2);
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "waits" : "alone");
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> otherDone{false};
    std::thread holder([&] {
      // Whichever thread takes an item first holds the loop open.
      pool.ForEach(3, 1, [&](int, int, int) {
        if (holding.exchange(true)) return;
        while (!release.load()) std::this_thread::yield();
      });
    });
    while (!holding.load()) std::this_thread::yield();
    std::set<int> threads;
    std::mutex threadsMutex;
    std::thread other([&] {
      LoopOptions options;
      options.waitForPool = wait;
      pool.ForEach(40, 1, [&](int thread, int, int) {
        std::lock_guard<std::mutex> lock(threadsMutex);
        threads.insert(thread);
      }, options);
      otherDone.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(otherDone.load(), !wait);
    release.store(true);
    holder.join();
    other.join();
    if (!wait) {
      EXPECT_EQ(threads, std::set<int>{0});
    }
  }
}

TEST(WorkerPoolTest, ALoopInsideALoopRunsOnItsThreadAlone) {
  WorkerPool pool(2);
  std::atomic<int> inner{0};
  std::atomic<int> innerElsewhere{0};
  LoopOptions waiting;
  waiting.waitForPool = true;  // would wait for itself were it not run alone
  pool.ForEach(30, 1, [&](int, int, int) {
    const std::thread::id self = std::this_thread::get_id();
    pool.ForEach(5, 1, [&](int thread, int begin, int end) {
      inner.fetch_add(end - begin);
      if (thread != 0 || std::this_thread::get_id() != self) innerElsewhere.fetch_add(1);
    }, waiting);
  }, waiting);
  EXPECT_EQ(inner.load(), 150);
  EXPECT_EQ(innerElsewhere.load(), 0);
}

// CPU time of the process's threads but this one.
double OthersCpuSeconds() {
  timespec process{};
  timespec self{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &self);
  return static_cast<double>(process.tv_sec - self.tv_sec) + 1e-9 * static_cast<double>(process.tv_nsec - self.tv_nsec);
}

// Loops 0.3 ms apart, the caller busy between them as a frame's step is: meanwhile the workers
// must not hold their cores (a worker that waits by spinning costs a core of the machine).
TEST(WorkerPoolTest, WorkersWaitingForTheNextLoopHoldNoCore) {
  WorkerPool pool(3);
  std::atomic<int> runs{0};
  pool.ForEach(64, 1, [&](int, int begin, int end) { runs.fetch_add(end - begin); });
  const double cpuBefore = OthersCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (int loop = 0; loop < 200; ++loop) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (std::chrono::steady_clock::now() < until) {
    }
    pool.ForEach(64, 1, [&](int, int begin, int end) { runs.fetch_add(end - begin); });
  }
  const double cpu = OthersCpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  EXPECT_EQ(runs.load(), 201 * 64);
  // Workers that spun half a millisecond after each loop used 26-47% of their time here; looking
  // briefly and sleeping uses 6-8%.
  EXPECT_LT(cpu, 0.18 * 3 * wall) << cpu * 1000 << " ms of the workers' CPU in " << wall * 1000 << " ms";
}

// ---- Whether a step is worth the workers ----

// Feeds `steps` steps to the choice: each costs `withWorkers` a item with the workers and
// `alone` alone; returns how many used the workers.
int StepsWithWorkers(WorkerChoice& choice, int steps, double withWorkers, double alone) {
  int used = 0;
  for (int step = 0; step < steps; ++step) {
    const bool workers = choice.useWorkers();
    used += workers ? 1 : 0;
    choice.Record(workers, workers ? withWorkers : alone);
  }
  return used;
}

TEST(WorkerChoiceTest, WorkersThatWinKeepTheStepsAndOneStepInAWhileRunsAlone) {
  WorkerChoice choice;
  EXPECT_FALSE(choice.useWorkers()) << "the first step measures the caller alone";
  const int steps = 33 * 30;
  const int used = StepsWithWorkers(choice, steps, 0.5, 1.0);
  EXPECT_EQ(steps - used, 30);
  EXPECT_EQ(StepsWithWorkers(choice, 33, 0.5, 1.0), 32);
}

TEST(WorkerChoiceTest, WorkersThatLoseSendTheStepsAloneForLongerEachTimeThenTryAgain) {
  WorkerChoice choice;
  StepsWithWorkers(choice, 1, 0, 1.0);  // the first alone step
  // A trial: one step to wake the workers, then three judged.
  EXPECT_EQ(StepsWithWorkers(choice, WorkerChoice::kTrialSteps + 1, 2.0, 1.0), WorkerChoice::kTrialSteps + 1);
  EXPECT_FALSE(choice.useWorkers());
  int hold = WorkerChoice::kFirstHold;
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    EXPECT_EQ(StepsWithWorkers(choice, hold, 2.0, 1.0), 0);
    EXPECT_TRUE(choice.useWorkers()) << "never tried again";
    EXPECT_EQ(StepsWithWorkers(choice, WorkerChoice::kTrialSteps + 1, 2.0, 1.0), WorkerChoice::kTrialSteps + 1);
    hold = std::min(hold * 2, WorkerChoice::kLongestHold);
  }
  // The machine frees up: the next trial wins and the workers stay.
  EXPECT_EQ(StepsWithWorkers(choice, hold, 0.5, 1.0), 0);
  EXPECT_EQ(StepsWithWorkers(choice, 30, 0.5, 1.0), 30);
  EXPECT_TRUE(choice.useWorkers());
}

TEST(WorkerChoiceTest, TheFirstStepOfATrialIsNotJudged) {
  WorkerChoice choice;
  StepsWithWorkers(choice, 1, 0, 1.0);
  // Waking the workers costs the first step; the next ones win.
  choice.Record(true, 5.0);
  EXPECT_EQ(StepsWithWorkers(choice, 10, 0.5, 1.0), 10);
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
