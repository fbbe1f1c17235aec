#include "platform/engine/base/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// How long a worker keeps looking for the next loop before it sleeps: long enough to span the
// gaps between the loops of one step, short enough not to hold a core through a whole frame.
constexpr auto kSpinTime = std::chrono::microseconds(500);

// Waits for `done`, giving the core away now and then: a worker it waits for may share it.
template <class Done>
void WaitFor(Done&& done) {
  for (unsigned spins = 1; !done(); ++spins) {
    if (spins % 256 == 0) {
      std::this_thread::yield();
    } else {
      Pause();
    }
  }
}

}  // namespace

int UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? std::max(CPU_COUNT(&allowed), 1) : 1;
}

// The loop's state: even while no loop is open, odd while one is, a new odd value for each loop.
// A worker counts itself in `busy_` before it reads the state, and the caller closes the loop and
// waits for `busy_` to drain before it writes the next loop's fields, so a worker reads the fields
// only of a loop that is open and fully written.

WorkerPool::WorkerPool(int workers) {
  workers_.reserve(static_cast<std::size_t>(std::max(workers, 0)));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this, i] { Work(i + 1); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(sleepMutex_);
    stopping_.store(true);
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, int batch, Batch run, void* context) {
  run_ = run;
  context_ = context;
  count_ = count;
  batch_ = std::max(batch, 1);
  next_.store(0, std::memory_order_relaxed);
  finished_.store(0, std::memory_order_relaxed);
  if (!workers_.empty()) {
    state_.fetch_add(1);  // open
    if (sleepers_.load() > 0) {
      std::lock_guard<std::mutex> lock(sleepMutex_);
      wake_.notify_all();
    }
  }
  TakeBatches(0);
  if (workers_.empty()) return;
  WaitFor([this] { return finished_.load(std::memory_order_acquire) >= count_; });
  state_.fetch_add(1);  // closed
  WaitFor([this] { return busy_.load() == 0; });
}

void WorkerPool::TakeBatches(int thread) {
  for (;;) {
    const int begin = next_.fetch_add(batch_, std::memory_order_relaxed);
    if (begin >= count_) return;
    const int end = std::min(begin + batch_, count_);
    run_(context_, thread, begin, end);
    finished_.fetch_add(end - begin, std::memory_order_release);
  }
}

void WorkerPool::Work(int thread) {
  std::uint64_t seen = 0;
  auto newLoop = [&] {
    const std::uint64_t state = state_.load();
    return (state & 1) != 0 && state != seen;
  };
  for (;;) {
    const auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
    for (unsigned spins = 0; !newLoop() && !stopping_.load(std::memory_order_relaxed); ++spins) {
      Pause();
      if (spins % 64 == 63 && std::chrono::steady_clock::now() > spinUntil) {
        std::unique_lock<std::mutex> lock(sleepMutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] { return stopping_.load() || newLoop(); });
        sleepers_.fetch_sub(1);
        break;
      }
    }
    if (stopping_.load()) return;
    busy_.fetch_add(1);
    const std::uint64_t state = state_.load();
    if ((state & 1) != 0 && state != seen) {
      seen = state;
      TakeBatches(thread);
    }
    busy_.fetch_sub(1);
  }
}

}  // namespace engine
