#include "platform/engine/core/handle.h"

namespace engine {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
  static std::vector<Slot> slots(1);  // slot 0 stays unused so a zeroed id is always empty
  return slots;
}

std::vector<uint32_t>& HandleTable::FreeList() {
  static std::vector<uint32_t> free;
  return free;
}

HandleId HandleTable::Register(Object* object) {
  auto& slots = Slots();
  auto& free = FreeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  Slot& slot = slots[index];
  if (++slot.generation == 0) slot.generation = 1;
  slot.object = object;
  return {index, slot.generation};
}

void HandleTable::Unregister(HandleId id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  Slot& slot = slots[id.index];
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // old handles now miss
  FreeList().push_back(id.index);
}

}  // namespace engine
