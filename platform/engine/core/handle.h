#pragma once
// Generational handles: a Ref<T> to a destroyed object reads as empty instead of dangling.

#include <cstdint>
#include <cstddef>

#include "platform/engine/base/slot_table.h"

namespace engine {

class Object;

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const HandleId&) const = default;
};

// The table every handle resolves through. Main thread only: objects are created and destroyed
// there, and the background loader builds plain data, never objects.
class HandleTable {
 public:
  static HandleId Register(Object* object);
  static void Unregister(HandleId id);
  // Inline: every Ref read comes through here.
  static Object* Resolve(HandleId id) {
    Object* const* object = Table().Find(id);
    return object ? *object : nullptr;
  }

 private:
  // Made on first use, so it outlives every object, including ones in statics.
  static SlotTable<Object*, HandleId>& Table() {
    static SlotTable<Object*, HandleId> table;
    return table;
  }
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object() : handle_(HandleTable::Register(this)) {}
  virtual ~Object() { HandleTable::Unregister(handle_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  HandleId handleId() const { return handle_; }

 private:
  HandleId handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->handleId() : HandleId{}) {}

  T* get() const { return static_cast<T*>(HandleTable::Resolve(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  HandleId id() const { return id_; }

 private:
  HandleId id_;
};

}  // namespace engine
