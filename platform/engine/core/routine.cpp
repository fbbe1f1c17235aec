#include "platform/engine/core/routine.h"

#include <utility>

#include "platform/engine/base/log.h"
#include "platform/engine/core/clock.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  // Never started: the frame is still ours.
  if (handle_) handle_.destroy();
}

bool RoutineHandle::running() const { return scheduler_ && scheduler_->IsRunning(*this); }

void RoutineHandle::await_suspend(Routine::Handle waiter) const {
  waiter.promise().scheduler->WaitFor(waiter.promise().record, *this);
}

void NextFrame::await_suspend(Routine::Handle routine) const {
  routine.promise().scheduler->WaitNextFrame(routine.promise().record);
}

void Seconds::await_suspend(Routine::Handle routine) const {
  routine.promise().scheduler->WaitSeconds(routine.promise().record, seconds);
}

Scheduler::Scheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {}

Scheduler::~Scheduler() {
  for (Record& record : records_) {
    if (record.frame) record.frame.destroy();
  }
}

uint32_t Scheduler::Allocate() {
  if (!free_.empty()) {
    uint32_t index = free_.back();
    free_.pop_back();
    return index;
  }
  records_.emplace_back();
  return static_cast<uint32_t>(records_.size() - 1);
}

bool Scheduler::Alive(uint32_t record, uint32_t generation) const {
  return record != 0 && record < records_.size() && records_[record].frame &&
         records_[record].generation == generation;
}

bool Scheduler::IsRunning(const RoutineHandle& handle) const {
  return handle.scheduler() == this && Alive(handle.record(), handle.generation());
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  uint32_t index = Allocate();
  Record& record = records_[index];
  record.frame = routine.Release();
  record.owner = owner;
  record.wait = Wait::None;
  record.stopRequested = false;
  record.stopping = false;
  record.frame.promise().scheduler = this;
  record.frame.promise().record = index;
  RoutineHandle handle(this, index, record.generation);
  Resume(index);  // runs at once up to its first wait
  return handle;
}

void Scheduler::Resume(uint32_t index) {
  Record* record = &records_[index];
  record->wait = Wait::None;
  record->executing = true;
  Routine::Handle frame = record->frame;
  frame.resume();
  record = &records_[index];  // the routine may have started others and grown the table
  record->executing = false;
  if (frame.done() || record->stopRequested) {
    if (frame.promise().error) {
      try {
        std::rethrow_exception(frame.promise().error);
      } catch (const std::exception& e) {
        log_.Error(std::string("routine ended by an exception: ") + e.what());
      } catch (...) {
        log_.Error("routine ended by an unknown exception");
      }
    }
    Finish(index);
  }
}

void Scheduler::Finish(uint32_t index) {
  Record& record = records_[index];
  if (!record.frame) return;
  Routine::Handle frame = std::exchange(record.frame, {});
  record.owner = nullptr;
  record.wait = Wait::None;
  record.stopRequested = false;
  record.stopping = false;
  if (++record.generation == 0) record.generation = 1;
  std::vector<uint32_t> waiters = std::move(record.waiters);
  std::vector<uint32_t> generations = std::move(record.waiterGenerations);
  record.waiters.clear();
  record.waiterGenerations.clear();
  free_.push_back(index);
  frame.destroy();  // runs the frame's destructors, and so ends routines it owned
  for (size_t i = 0; i < waiters.size(); ++i) {
    if (Alive(waiters[i], generations[i]) && records_[waiters[i]].wait == Wait::Routine &&
        !records_[waiters[i]].executing && !records_[waiters[i]].stopping) {
      Resume(waiters[i]);
    }
  }
}

void Scheduler::Stop(const RoutineHandle& handle) {
  if (!IsRunning(handle)) return;
  Record& record = records_[handle.record()];
  if (record.executing) {
    record.stopRequested = true;  // destroyed once it suspends; a running frame is never destroyed
  } else {
    Finish(handle.record());
  }
}

void Scheduler::StopAll(const Component* owner) {
  if (!owner) return;
  // Mark them all first: finishing one must not resume another of them that waits on it.
  std::vector<RoutineHandle> stopping;
  for (uint32_t i = 1; i < records_.size(); ++i) {
    if (records_[i].frame && records_[i].owner == owner) {
      records_[i].stopping = true;
      stopping.emplace_back(this, i, records_[i].generation);
    }
  }
  for (const RoutineHandle& handle : stopping) Stop(handle);
}

size_t Scheduler::RunningCount(const Component* owner) const {
  size_t count = 0;
  for (const Record& record : records_) {
    if (record.frame && record.owner == owner) ++count;
  }
  return count;
}

size_t Scheduler::RunningCount() const {
  size_t count = 0;
  for (const Record& record : records_) {
    if (record.frame) ++count;
  }
  return count;
}

void Scheduler::WaitNextFrame(uint32_t index) {
  Record& record = records_[index];
  record.wait = Wait::NextFrame;
  record.wakeFrame = clock_.frameCount() + 1;
  waiting_.push_back({index, record.generation});
}

void Scheduler::WaitSeconds(uint32_t index, double seconds) {
  if (seconds <= 0) {
    WaitNextFrame(index);
    return;
  }
  Record& record = records_[index];
  record.wait = Wait::Time;
  record.wakeTime = clock_.time() + seconds;
  record.wakeFrame = clock_.frameCount() + 1;
  waiting_.push_back({index, record.generation});
}

void Scheduler::WaitFor(uint32_t index, const RoutineHandle& target) {
  Record& record = records_[index];
  record.wait = Wait::Routine;
  Record& awaited = records_[target.record()];
  awaited.waiters.push_back(index);
  awaited.waiterGenerations.push_back(record.generation);
}

void Scheduler::RunFrame() {
  // Waits registered while this pass runs go to the next frame.
  scratch_.clear();
  std::swap(scratch_, waiting_);
  const uint64_t frame = clock_.frameCount();
  const double now = clock_.time() + Clock::kWaitTolerance;
  for (const Pending& pending : scratch_) {
    if (!Alive(pending.record, pending.generation)) continue;
    Record& record = records_[pending.record];
    bool due = false;
    if (record.wait == Wait::NextFrame) {
      due = frame >= record.wakeFrame;
    } else if (record.wait == Wait::Time) {
      due = frame >= record.wakeFrame && now >= record.wakeTime;
    } else {
      continue;  // no longer waiting on time
    }
    if (due) {
      Resume(pending.record);
    } else {
      waiting_.push_back(pending);
    }
  }
}

}  // namespace engine
