#pragma once
// What the runtime's own sources share; nothing outside platform/engine/core includes this.

#include <initializer_list>
#include <string_view>

namespace engine {

class SceneObject;
struct Scene;

namespace runtime_internal {

// The first object at `path` ("Root/Child/Name", a leading '/' allowed) under the roots of the
// scenes, in the order given, that `accept` takes; null scenes are skipped. Null when none is.
SceneObject* FindObjectAtPath(std::initializer_list<const Scene*> scenes, std::string_view path,
                              bool (*accept)(const SceneObject&));

}  // namespace runtime_internal
}  // namespace engine
