#include "platform/engine/core/routine.h"

#include <algorithm>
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
  records_.ForEach([](SlotId, Record& record) { record.frame.destroy(); });
}

bool Scheduler::IsRunning(const RoutineHandle& handle) const {
  return handle.scheduler() == this &&
         records_.Contains(SlotId{handle.record(), handle.generation()});
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  Routine::Handle frame = routine.Release();
  const SlotId id = records_.Insert(frame, owner);
  owned_[owner].push_back(id.index);
  frame.promise().scheduler = this;
  frame.promise().record = id.index;
  RoutineHandle handle(this, id.index, id.generation);
  Resume(id.index);  // runs at once up to its first wait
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
  const SlotId id = records_.IdAt(index);
  Record* record = records_.Find(id);
  if (!record) return;
  Routine::Handle frame = record->frame;
  std::vector<SlotId> waiters = std::move(record->waiters);
  ForgetOwned(record->owner, index);
  records_.Erase(id);  // the slot is free before the frame goes: its destructors may start routines
  frame.destroy();     // runs the frame's destructors, and so ends routines it owned
  for (const SlotId& waiterId : waiters) {
    const Record* waiter = records_.Find(waiterId);
    if (waiter && waiter->wait == Wait::Routine && !waiter->executing && !waiter->stopping) {
      Resume(waiterId.index);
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

void Scheduler::ForgetOwned(const Component* owner, uint32_t index) {
  auto found = owned_.find(owner);
  if (found == owned_.end()) return;
  std::vector<uint32_t>& records = found->second;
  auto at = std::find(records.begin(), records.end(), index);
  if (at == records.end()) return;
  *at = records.back();
  records.pop_back();
  if (records.empty()) owned_.erase(found);
}

void Scheduler::StopAll(const Component* owner) {
  if (!owner) return;
  auto found = owned_.find(owner);
  if (found == owned_.end()) return;
  // Slot order, as a walk of the whole table would stop them. Routines their destructors start
  // while these stop are not in the list and keep running.
  std::vector<uint32_t> indices = found->second;
  std::sort(indices.begin(), indices.end());
  // Mark them all first: finishing one must not resume another of them that waits on it.
  std::vector<RoutineHandle> stopping;
  stopping.reserve(indices.size());
  for (uint32_t index : indices) {
    const SlotId id = records_.IdAt(index);
    records_[index].stopping = true;
    stopping.emplace_back(this, id.index, id.generation);
  }
  for (const RoutineHandle& handle : stopping) Stop(handle);
}

size_t Scheduler::RunningCount(const Component* owner) const {
  auto found = owned_.find(owner);
  return found == owned_.end() ? 0 : found->second.size();
}

size_t Scheduler::RunningCount() const { return records_.size(); }

void Scheduler::WaitNextFrame(uint32_t index) {
  Record& record = records_[index];
  record.wait = Wait::NextFrame;
  record.wakeFrame = clock_.frameCount() + 1;
  waiting_.push_back(records_.IdAt(index));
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
  waiting_.push_back(records_.IdAt(index));
}

void Scheduler::WaitFor(uint32_t index, const RoutineHandle& target) {
  Record& record = records_[index];
  record.wait = Wait::Routine;
  records_[target.record()].waiters.push_back(records_.IdAt(index));
}

void Scheduler::RunFrame() {
  // Waits registered while this pass runs go to the next frame.
  scratch_.clear();
  std::swap(scratch_, waiting_);
  const uint64_t frame = clock_.frameCount();
  const double now = clock_.time() + Clock::kWaitTolerance;
  for (const SlotId& pending : scratch_) {
    const Record* record = records_.Find(pending);
    if (!record) continue;
    bool due = false;
    if (record->wait == Wait::NextFrame) {
      due = frame >= record->wakeFrame;
    } else if (record->wait == Wait::Time) {
      due = frame >= record->wakeFrame && now >= record->wakeTime;
    } else {
      continue;  // no longer waiting on time
    }
    if (due) {
      Resume(pending.index);
    } else {
      waiting_.push_back(pending);
    }
  }
}

}  // namespace engine
