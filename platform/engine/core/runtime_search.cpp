// Finding the live objects of the loaded scenes by name, path and tag.

#include "platform/engine/core/runtime.h"

#include "platform/engine/core/runtime_internal.h"

namespace engine {

namespace runtime_internal {

// One leading slash is dropped, so "/A/B/C" and "A/B/C" both look for a root "A" and pass "B/C" to
// Transform::Find. A null scene is skipped, and earlier scenes in the list win.
SceneObject* FindObjectAtPath(std::initializer_list<const Scene*> scenes, std::string_view path,
                              bool (*accept)(const SceneObject&)) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const Scene* scene : scenes) {
    if (!scene) continue;
    // Roots may share a name: the first one that holds an accepted object at the path wins.
    for (SceneObject* root : scene->roots) {
      if (root->name() != rootName) continue;
      Transform* found =
          slash == std::string_view::npos ? &root->transform() : root->transform().Find(path.substr(slash + 1));
      if (found && accept(found->object())) return &found->object();
    }
  }
  return nullptr;
}

}  // namespace runtime_internal

bool Runtime::VisitLive(const std::function<bool(SceneObject&)>& visit) const {
  std::function<bool(SceneObject&)> walk = [&](SceneObject& object) {
    // An object that is not live hides its whole branch, and returning true lets the walk go on
    // with its siblings.
    if (!object.live()) return true;
    if (!visit(object)) return false;
    for (Transform* child : object.transform().children()) {
      if (!walk(child->object())) return false;
    }
    return true;
  };
  // The active scene is walked before the persistent one, parents before their children, so
  // searches that stop at the first match prefer them in that order.
  const Scene* scenes[] = {activeScene_.get(), &persistent_};
  for (const Scene* scene : scenes) {
    if (!scene) continue;
    for (SceneObject* root : scene->roots) {
      if (!walk(*root)) return false;
    }
  }
  return true;
}

SceneObject* Runtime::Find(std::string_view nameOrPath) const {
  // With a slash the text is a path from a root: "/Clock" matches just a root of that name, while
  // "Clock" matches at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) {
    return runtime_internal::FindObjectAtPath({activeScene_.get(), &persistent_}, nameOrPath,
                                              [](const SceneObject& object) { return object.live(); });
  }
  SceneObject* found = nullptr;
  VisitLive([&](SceneObject& object) {
    if (object.name() == nameOrPath) found = &object;
    // Returning false once something is found ends the entire walk, which keeps the first match.
    return found == nullptr;
  });
  return found;
}

SceneObject* Runtime::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitLive([&](SceneObject& object) {
    if (object.tag() == tag) found = &object;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> Runtime::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  VisitLive([&](SceneObject& object) {
    if (object.tag() == tag) found.push_back(&object);
    return true;
  });
  return found;
}

}  // namespace engine
