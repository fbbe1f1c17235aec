/*
 * Adds and removes entries in the table that Resolve reads.
 */
#include "platform/engine/core/handle.h"

namespace engine {

HandleId HandleTable::Register(Object* object) { return Table().Insert(object); }

void HandleTable::Unregister(HandleId id) { Table().Erase(id); }

}  // namespace engine
