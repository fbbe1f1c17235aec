#pragma once
// Entries addressed by generational ids. A destroyed entry's id stays dead after its slot is
// reused, and generation 0 never names a live entry, so a zeroed id is always empty.
//
// A slot's generation is odd while it holds an entry and even while it is free: it moves on at
// both insert and erase, so a slot needs no live flag and a lookup is a parity test on the id, a
// bounds check and one compare. A slot whose generation would wrap is retired rather than
// reused, so no old id ever comes back to life.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

struct SlotId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const SlotId&) const = default;
};

// Id is any struct with unsigned `index` and `generation` members (SlotId, or a subsystem's own
// id type so its ids don't mix with others). Indices stay put while the entry lives, also while
// other entries are inserted; the storage itself may move then, so re-read an entry through the
// table after anything that can insert rather than keeping a reference across it.
template <typename T, typename Id = SlotId>
class SlotTable {
 public:
  using Index = decltype(Id{}.index);
  using Generation = decltype(Id{}.generation);

  constexpr SlotTable() = default;

  // Builds the entry in a free slot from args (a T, or what a T is made from).
  template <typename... Args>
  Id Insert(Args&&... args) {
    assert(releasing_ == 0 && "an erased entry's destructor inserts into its own table");
    if (free_.empty()) {
      slots_.emplace_back();
      free_.push_back(static_cast<Index>(slots_.size() - 1));
    }
    const Index index = free_.back();
    Slot& slot = slots_[index];
    std::construct_at(&slot.value, std::forward<Args>(args)...);  // a throw leaves the slot free
    free_.pop_back();
    slot.generation = static_cast<Generation>(slot.generation + 1);  // even to odd: live
    ++size_;
    return Id{index, slot.generation};
  }

  // Ends the entry; what it held is released at once. False if id is dead. The entry is dead
  // before its value goes, so the value's destructor may look entries up and erase others, but
  // it must not insert: that could move the storage under it.
  bool Erase(Id id) {
    if (Find(id) == nullptr) return false;
    Slot& slot = slots_[id.index];
    slot.generation = static_cast<Generation>(slot.generation + 1);  // odd to even: dead
    --size_;
#ifndef NDEBUG
    ++releasing_;
#endif
    std::destroy_at(&slot.value);
#ifndef NDEBUG
    --releasing_;
#endif
    if (slot.generation != 0) free_.push_back(id.index);  // 0: wrapped, retired
    return true;
  }

  T* Find(Id id) {
    if ((id.generation & 1u) == 0 || id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? &slot.value : nullptr;
  }
  const T* Find(Id id) const { return const_cast<SlotTable*>(this)->Find(id); }
  bool Contains(Id id) const { return Find(id) != nullptr; }

  // By index, for a caller that holds a live entry's index (no generation check).
  T& operator[](Index index) {
    assert(index < slots_.size() && slots_[index].live());
    return slots_[index].value;
  }
  const T& operator[](Index index) const { return const_cast<SlotTable&>(*this)[index]; }
  // The id the slot's current entry has; a dead id when the slot is free.
  Id IdAt(Index index) const { return Id{index, slots_[index].generation}; }

  // Live entries.
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Calls fn(id, value) for every live entry in index order. fn may insert and erase: each step
  // reads the table afresh, so an entry erased before it is reached is skipped, and one inserted
  // during the walk may or may not be visited.
  template <typename Fn>
  void ForEach(Fn&& fn) {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].live()) continue;
      const Index index = static_cast<Index>(i);
      fn(Id{index, slots_[i].generation}, slots_[i].value);
    }
  }
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    const_cast<SlotTable*>(this)->ForEach(
        [&fn](Id id, const T& value) { fn(id, value); });
  }

 private:
  // Holds a T only while live, so a free slot costs no construction and owns nothing.
  struct Slot {
    union {
      T value;
    };
    Generation generation = 0;

    Slot() {}
    Slot(Slot&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
        : generation(other.generation) {
      if (live()) std::construct_at(&value, std::move(other.value));
    }
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
      if (live()) std::destroy_at(&value);
    }
    bool live() const { return (generation & 1u) != 0; }
  };
  std::vector<Slot> slots_;
  std::vector<Index> free_;
  size_t size_ = 0;
#ifndef NDEBUG
  int releasing_ = 0;  // erases whose value is being destroyed
#endif
};

}  // namespace engine
