#pragma once
// Slots addressed by generational ids: a destroyed entry's id stays dead after its slot is reused.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/audio/audio_source_id.h"

namespace engine {

template <typename T>
class GenerationalTable {
 public:
  AudioSourceId Insert(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.live = true;
    slot.value = std::move(value);
    return {index, slot.generation};
  }

  // Releases the entry (its value is reset so what it holds is freed now). False if id is dead.
  bool Erase(AudioSourceId id) {
    if (Find(id) == nullptr) return false;
    Slot& slot = slots_[id.index];
    slot.live = false;
    slot.value = T{};
    // Generation 0 is reserved for the null id, so skip it when the counter wraps.
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(id.index);
    return true;
  }

  T* Find(AudioSourceId id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.live && slot.generation == id.generation ? &slot.value : nullptr;
  }
  const T* Find(AudioSourceId id) const {
    return const_cast<GenerationalTable*>(this)->Find(id);
  }

  // Calls fn(id, value) for every live entry.
  template <typename Fn>
  void ForEach(Fn&& fn) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].live) fn(AudioSourceId{i, slots_[i].generation}, slots_[i].value);
    }
  }

 private:
  struct Slot {
    uint32_t generation = 1;
    bool live = false;
    T value{};
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
