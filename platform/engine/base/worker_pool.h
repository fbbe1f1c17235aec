#pragma once
// A few threads that help the calling thread run one loop over many items at a time. The caller
// works too, taking batches of items like the workers, so a pool of no workers runs the loop on
// the caller alone. Items are handed out in batches as threads come free, so which thread runs an
// item differs from run to run: the loop body must give the same result whichever thread runs it
// (each item writes only its own data) and tell apart only the thread's scratch, by `thread`.
//
// The process has one long-lived pool (Shared()), made once: the crowd's steps and the
// navigation bakes borrow its workers, so swapping a mesh or a crowd never starts or joins a
// thread. One loop runs on a pool at a time; a caller that finds the pool busy either runs its
// loop alone or waits for it (LoopOptions).
//
// A worker that has nothing to do sleeps. Between the loops of one step it looks for the next
// loop for a short while first, but yields the core at every look, so it holds no core that
// another thread of the machine wants.

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

// The cores this process may run on (taskset narrows them), at least 1.
int UsableCores();

// How one loop borrows the pool.
struct LoopOptions {
  // Workers the loop may use besides the caller (clamped to the pool's): scratch indexed by
  // `thread` needs helpers + 1 slots.
  int helpers = INT_MAX;
  // While another thread's loop holds the pool: false runs this loop on the caller alone at
  // once; true waits for the pool.
  bool waitForPool = false;
  // Called on the caller every `pollEvery` while it waits for the workers to finish (a progress
  // bar); without it the caller waits without waking.
  std::function<void()> whileWaiting;
  std::chrono::milliseconds pollEvery{5};
};

class WorkerPool {
 public:
  // `workers` threads besides the caller; 0 (or less) makes none.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process's pool, made on first use with a worker for each usable core but one (at most
  // kSharedWorkers) and kept to the end of the process.
  static WorkerPool& Shared();
  static constexpr int kSharedWorkers = 7;

  int workers() const { return static_cast<int>(workers_.size()); }
  // Threads a loop may run on, the caller included.
  int threads() const { return workers() + 1; }

  // Runs body(thread, begin, end) over [0, count) in batches of at most `batch` items, on the
  // caller and up to options.helpers workers, and returns when every item has run. `thread` is 0
  // on the caller and 1..helpers on the workers. Any thread may call it; a body that calls it
  // again runs the inner loop on its own thread alone. The body must not throw (on a worker
  // nothing could catch it).
  template <class Body>
  void ForEach(int count, int batch, Body&& body, const LoopOptions& options = {}) {
    if (count <= 0) return;
    auto run = [](void* context, int thread, int begin, int end) {
      (*static_cast<std::remove_reference_t<Body>*>(context))(thread, begin, end);
    };
    Run(count, batch, run, const_cast<void*>(static_cast<const void*>(&body)), options);
  }

 private:
  using Batch = void (*)(void* context, int thread, int begin, int end);
  // One worker's doorbell: the number of the last loop it was called to, rung by the caller.
  struct alignas(64) Slot {
    std::atomic<std::uint32_t> call{0};
  };
  void Run(int count, int batch, Batch run, void* context, const LoopOptions& options);
  void Work(int thread);
  // Takes batches of loop number `loop` until none is left; true when this thread ran its last.
  bool TakeBatches(int thread, std::uint32_t loop);
  void WaitForFinish(const LoopOptions& options);

  std::vector<std::thread> workers_;
  std::unique_ptr<Slot[]> slots_;
  std::mutex loopMutex_;  // held by the caller of the running loop
  // The loop being run, written by its caller before it opens the loop (see the .cpp).
  std::atomic<Batch> run_{nullptr};
  std::atomic<void*> context_{nullptr};
  std::atomic<int> count_{0};
  std::atomic<int> batch_{1};
  std::uint32_t loop_ = 0;                // the running loop's number, 1.. (0: none)
  std::atomic<std::uint64_t> next_{0};    // the open loop's number, and its first item not handed out
  std::atomic<int> finished_{0};          // items run
  std::atomic<std::uint32_t> done_{0};    // the number of the last loop a worker finished
  std::atomic<bool> stopping_{false};
};

// Decides, step after step, whether a repeated piece of work is worth the workers. On a machine
// whose cores are busy with other work a worker may wait for a core, and the caller for it, so a
// step with workers can take longer than the caller alone. The rule: now and then one step runs
// alone to know what alone costs; once the steps with workers measure slower than that, the work
// runs alone for a while (twice as long each time the workers lose again in a row), then tries
// the workers again. Costs are per item of the step (seconds per agent...), so steps of
// different sizes compare.
class WorkerChoice {
 public:
  // Whether the next step should use the workers.
  bool useWorkers() const { return mode_ != Mode::Alone && stepsLeft_ > 0; }
  // The next step's cost, measured with the workers or alone as useWorkers() said.
  void Record(bool withWorkers, double secondsPerItem);

  // Steps in a row a losing trial sends the work alone, first and at most; one alone step among
  // this many while the workers win.
  static constexpr int kFirstHold = 30;
  static constexpr int kLongestHold = 960;
  static constexpr int kProbeEvery = 32;
  // Steps with workers measured before they are judged (after one to wake them).
  static constexpr int kTrialSteps = 3;

 private:
  enum class Mode { Workers, Alone };
  static double Blend(double average, double sample, int samples) {
    return samples == 0 ? sample : average + 0.3 * (sample - average);
  }

  Mode mode_ = Mode::Workers;
  int stepsLeft_ = 0;  // Workers: steps until the next alone step; Alone: steps until a trial
  int hold_ = kFirstHold;
  double aloneCost_ = 0;
  int aloneSamples_ = 0;
  double workersCost_ = 0;
  int workersSamples_ = 0;  // since the workers' trial began
};

}  // namespace engine
