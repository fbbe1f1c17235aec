#pragma once
// Timed routines: member coroutines of a component that wait for the next frame, for scaled
// seconds, or for another routine to end.
//
//   Routine Countdown::RunOut() {
//     co_await Seconds(2);
//     ...
//   }
//
// g++ 12 destroys temporaries with destructors inside a co_await expression twice: name a
// lambda, string or started routine first, then co_await the name.

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's libc++ 13 has the coroutine library only under std::experimental; the
// names this header uses are brought into std, where the compiler also looks for them.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/slot_table.h"

namespace engine {

class Scheduler;
class Component;
class Clock;
class Log;

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint32_t record = 0;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // The scheduler sees done() after resume returns and finishes the record there.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// Names one started routine. Awaiting it waits until that routine ends or is stopped; the waiter
// resumes in the same frame. An empty or finished handle is ready at once.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(Scheduler* scheduler, uint32_t record, uint32_t generation)
      : scheduler_(scheduler), record_(record), generation_(generation) {}

  bool running() const;
  explicit operator bool() const { return running(); }

  bool await_ready() const { return !running(); }
  void await_suspend(Routine::Handle waiter) const;
  void await_resume() const noexcept {}

  Scheduler* scheduler() const { return scheduler_; }
  uint32_t record() const { return record_; }
  uint32_t generation() const { return generation_; }

 private:
  Scheduler* scheduler_ = nullptr;
  uint32_t record_ = 0;
  uint32_t generation_ = 0;
};

// co_await NextFrame(); resumes on the next frame, whatever the time scale.
struct NextFrame {
  NextFrame() = default;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

// co_await Seconds(s); resumes on the first frame whose game time has reached now + s. Zero or
// less waits for the next frame. Scaled time: frozen while the time scale is 0.
struct Seconds {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

// Owns the frames of every started routine and resumes them in the frame's routine phase.
class Scheduler {
 public:
  Scheduler(const Clock& clock, Log& log);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the routine at once up to its first wait. `owner` stops it when it goes away.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Component* owner);
  bool IsRunning(const RoutineHandle& handle) const;
  size_t RunningCount(const Component* owner) const;
  size_t RunningCount() const;

  // The frame's routine phase: resumes every wait that was due when the phase began.
  void RunFrame();

  // Awaitable side.
  void WaitNextFrame(uint32_t record);
  void WaitSeconds(uint32_t record, double seconds);
  void WaitFor(uint32_t record, const RoutineHandle& target);

 private:
  enum class Wait : uint8_t { None, NextFrame, Time, Routine };
  struct Record {
    Record(Routine::Handle started, const Component* by) : frame(started), owner(by) {}
    Routine::Handle frame;
    const Component* owner = nullptr;
    Wait wait = Wait::None;
    double wakeTime = 0;
    uint64_t wakeFrame = 0;
    bool executing = false;
    bool stopRequested = false;
    bool stopping = false;  // its owner is stopping all: it must not resume as a waiter
    std::vector<SlotId> waiters;  // records waiting on this one
  };

  void Resume(uint32_t record);
  void Finish(uint32_t record);
  void ForgetOwned(const Component* owner, uint32_t record);

  const Clock& clock_;
  Log& log_;
  // A routine's frame knows its record by index, and records started while it runs may grow the
  // table, so records are reached by index again after every resume.
  SlotTable<Record> records_;
  std::vector<SlotId> waiting_;
  std::vector<SlotId> scratch_;
  // Each owner's live records by slot index, in no order, so stopping one component's routines
  // never walks everyone else's: components are quieted by the thousand in a big scene.
  std::unordered_map<const Component*, std::vector<uint32_t>> owned_;
};

}  // namespace engine
