#include "platform/engine/base/worker_pool.h"

#include <sched.h>

#include <algorithm>

namespace engine {
namespace {

// How long a worker keeps looking for the next loop before it sleeps, and how long a caller
// looks for the workers to finish before it sleeps: long enough to span the gaps between the
// loops of one step, short enough to cost little. Each look yields the core first, so a thread
// of the machine that wants the core gets it.
constexpr auto kLookTime = std::chrono::microseconds(50);

// The pool whose worker this thread is, and the pool whose loop this thread is running: a loop
// asked for from either runs on the thread alone (it would wait for itself).
thread_local const WorkerPool* workerOf = nullptr;
thread_local const WorkerPool* callerOf = nullptr;

// Looks until `ready` or kLookTime has passed, giving the core away before every look.
template <class Ready>
bool LookFor(Ready&& ready) {
  const auto until = std::chrono::steady_clock::now() + kLookTime;
  for (unsigned looks = 0;; ++looks) {
    if (ready()) return true;
    std::this_thread::yield();
    if (looks % 8 == 7 && std::chrono::steady_clock::now() > until) return ready();
  }
}

constexpr std::uint64_t Next(std::uint32_t loop, std::uint32_t item) {
  return (static_cast<std::uint64_t>(loop) << 32) | item;
}

}  // namespace

int UsableCores() {
#ifdef __EMSCRIPTEN__
  // The browser has no affinity mask; its own figure of cores is what the page may use.
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
#else
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? std::max(CPU_COUNT(&allowed), 1) : 1;
#endif
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(std::clamp(UsableCores() - 1, 0, kSharedWorkers));
  return pool;
}

// A loop's items are handed out through `next_`, which holds the loop's number beside the next
// item: a worker takes a batch only by moving `next_` on from a value of the loop it was called
// to. Between loops the caller sets `next_` to loop 0 (none) before it writes the next loop's
// fields, so a worker that wakes late, after its loop is over, finds nothing to take and never
// reads a half-written loop; the caller never waits for such a worker.

WorkerPool::WorkerPool(int workers) {
  const int count = std::max(workers, 0);
  slots_ = std::make_unique<Slot[]>(static_cast<std::size_t>(count));
  workers_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) workers_.emplace_back([this, i] { Work(i + 1); });
}

WorkerPool::~WorkerPool() {
  stopping_.store(true);
  for (int i = 0; i < workers(); ++i) {
    slots_[static_cast<std::size_t>(i)].call.fetch_add(1);
    slots_[static_cast<std::size_t>(i)].call.notify_one();
  }
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, int batch, Batch run, void* context, const LoopOptions& options) {
  batch = std::max(batch, 1);
  const int helpers = std::min(std::max(options.helpers, 0), workers());
  std::unique_lock<std::mutex> lock(loopMutex_, std::defer_lock);
  const bool mine = workerOf != this && callerOf != this && helpers > 0;
  if (mine) {
    if (options.waitForPool) {
      lock.lock();
    } else {
      (void)lock.try_lock();
    }
  }
  if (!lock.owns_lock()) {
    for (int begin = 0; begin < count; begin += batch) run(context, 0, begin, std::min(count - begin, batch) + begin);
    return;
  }
  callerOf = this;

  loop_ = loop_ + 1 == 0 ? 1 : loop_ + 1;
  run_.store(run, std::memory_order_release);
  context_.store(context, std::memory_order_release);
  count_.store(count, std::memory_order_release);
  batch_.store(batch, std::memory_order_release);
  finished_.store(0, std::memory_order_relaxed);
  next_.store(Next(loop_, 0));  // open
  for (int i = 0; i < helpers; ++i) {
    Slot& slot = slots_[static_cast<std::size_t>(i)];
    slot.call.store(loop_, std::memory_order_release);
    slot.call.notify_one();
  }
  TakeBatches(0, loop_);
  WaitForFinish(options);
  next_.store(Next(0, 0));  // closed: late workers find nothing

  callerOf = nullptr;
}

void WorkerPool::WaitForFinish(const LoopOptions& options) {
  const int count = count_.load(std::memory_order_relaxed);
  auto finished = [&] { return finished_.load(std::memory_order_acquire) >= count; };
  if (options.whileWaiting) {
    while (!finished()) {
      options.whileWaiting();
      std::this_thread::sleep_for(options.pollEvery);
    }
    return;
  }
  if (LookFor(finished)) return;
  for (;;) {
    const std::uint32_t seen = done_.load();
    if (finished()) return;
    done_.wait(seen);
  }
}

bool WorkerPool::TakeBatches(int thread, std::uint32_t loop) {
  bool ranLast = false;
  for (;;) {
    std::uint64_t next = next_.load(std::memory_order_acquire);
    int begin = 0;
    int end = 0;
    for (;;) {
      if (static_cast<std::uint32_t>(next >> 32) != loop) return ranLast;
      begin = static_cast<int>(static_cast<std::uint32_t>(next));
      const int count = count_.load(std::memory_order_acquire);
      if (begin >= count) return ranLast;
      end = begin + std::min(batch_.load(std::memory_order_acquire), count - begin);
      if (next_.compare_exchange_weak(next, Next(loop, static_cast<std::uint32_t>(end)))) break;
    }
    // Taken while the loop was open: its fields are this loop's and stay so until its items have
    // all run, which waits for this batch.
    const Batch run = run_.load(std::memory_order_acquire);
    run(context_.load(std::memory_order_acquire), thread, begin, end);
    const int count = count_.load(std::memory_order_relaxed);
    if (finished_.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) >= count) {
      ranLast = true;
      if (thread != 0) {
        done_.store(loop);
        done_.notify_one();
      }
    }
  }
}

void WorkerPool::Work(int thread) {
  workerOf = this;
  Slot& slot = slots_[static_cast<std::size_t>(thread - 1)];
  std::uint32_t seen = 0;
  for (;;) {
    std::uint32_t call = slot.call.load(std::memory_order_acquire);
    if (call == seen && !LookFor([&] { return (call = slot.call.load(std::memory_order_acquire)) != seen; })) {
      slot.call.wait(seen, std::memory_order_acquire);
      continue;
    }
    if (stopping_.load()) return;
    seen = call;
    TakeBatches(thread, call);
  }
}

void WorkerChoice::Record(bool withWorkers, double secondsPerItem) {
  if (!withWorkers) {
    aloneCost_ = Blend(aloneCost_, secondsPerItem, aloneSamples_);
    aloneSamples_ += 1;
    if (mode_ == Mode::Alone && --stepsLeft_ > 0) return;
    // A probe, or the end of a spell alone: the workers (again) from the next step.
    if (mode_ == Mode::Alone) workersSamples_ = 0;
    mode_ = Mode::Workers;
    stepsLeft_ = kProbeEvery;
    return;
  }
  stepsLeft_ -= 1;
  // The first step of a trial wakes the workers from their sleep: it says little.
  if (workersSamples_ > 0) workersCost_ = Blend(workersCost_, secondsPerItem, workersSamples_ - 1);
  workersSamples_ += 1;
  if (aloneSamples_ == 0 || workersSamples_ <= kTrialSteps) return;
  if (workersCost_ > aloneCost_) {
    mode_ = Mode::Alone;
    stepsLeft_ = hold_;
    hold_ = std::min(hold_ * 2, kLongestHold);
  } else {
    hold_ = kFirstHold;
  }
}

}  // namespace engine
