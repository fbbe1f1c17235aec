#pragma once
// A few threads that help the calling thread run one loop over many items at a time. The caller
// works too, taking batches of items like the workers, so a pool of no workers runs the loop on
// the caller alone. Items are handed out in batches as threads come free, so which thread runs an
// item differs from run to run: the loop body must give the same result whichever thread runs it
// (each item writes only its own data) and tell apart only the thread's scratch, by `thread`.
//
// Workers spin for a short while after a loop, so the loops of one step that follow each other
// closely do not wait for a thread to wake; then they sleep until the next loop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The cores this process may run on (taskset narrows them), at least 1.
int UsableCores();

class WorkerPool {
 public:
  // `workers` threads besides the caller; 0 (or less) makes none.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads a loop may run on, the caller included: scratch indexed by `thread` needs this many.
  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs body(thread, begin, end) over [0, count) in batches of at most `batch` items, on the
  // caller and the workers, and returns when every item has run. `thread` is 0 on the caller and
  // 1.. on the workers. Only the thread that made the pool may call it, one loop at a time. The
  // body must not throw (on a worker nothing could catch it).
  template <class Body>
  void ForEach(int count, int batch, Body&& body) {
    if (count <= 0) return;
    auto run = [](void* context, int thread, int begin, int end) {
      (*static_cast<Body*>(context))(thread, begin, end);
    };
    Run(count, batch, run, &body);
  }

 private:
  using Batch = void (*)(void* context, int thread, int begin, int end);
  void Run(int count, int batch, Batch run, void* context);
  void Work(int thread);
  // Takes batches of the current loop until none is left.
  void TakeBatches(int thread);

  std::vector<std::thread> workers_;
  // The loop being run, written by the caller before it opens the loop.
  Batch run_ = nullptr;
  void* context_ = nullptr;
  int count_ = 0;
  int batch_ = 1;
  std::atomic<int> next_{0};      // first item not yet handed out
  std::atomic<int> finished_{0};  // items run
  std::atomic<int> busy_{0};      // workers looking at the current loop
  std::atomic<std::uint64_t> state_{0};  // odd while a loop is open (see the .cpp)
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stopping_{false};
  std::mutex sleepMutex_;
  std::condition_variable wake_;
};

}  // namespace engine
