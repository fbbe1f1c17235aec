#pragma once
// What a scene file gives the navigation bake: its agent settings and its static level geometry.
// Reads the parsed file only (no objects are made), so it runs on the loader's thread.
//
//   "settings": { "navigation": { "agentRadius": 0.4, "agentHeight": 1.8,
//                                 "agentMaxClimb": 0.4, "agentMaxSlope": 45 } }
//
// Every key is optional (NavBuildSettings' defaults); "cellSize" and "cellHeight" may be given
// too. Geometry: every static (isStatic), solid (not isTrigger) BoxCollider and MeshCollider on an
// active object, in world space composed from the objects' position, rotation and scale. Objects
// under an inactive parent are left out, as they are out of the physics world.
//
// A mesh collider most of whose area faces down (imported with the other handedness, its floors
// wound towards the ground) bakes onto the undersides of things: it gets a warning. It is baked
// as wound all the same, since a mesh that is truly a ceiling or an overhang looks the same.

#include <string>
#include <vector>

#include "platform/engine/core/scene_file.h"
#include "platform/engine/navigation/nav_build.h"

namespace engine {

struct SceneNavInput {
  bool requested = false;  // the scene has navigation settings
  NavBuildSettings settings;
  NavBuildInput geometry;
  int colliderCount = 0;   // colliders that went into the geometry
  // Suspect but bakeable input, one line each, naming the object (a mesh wound the wrong way).
  std::vector<std::string> warnings;
};

// Empty on success; otherwise what is wrong, naming the setting or the object and component.
std::string ReadSceneNavInput(const SceneBlueprint& scene, SceneNavInput& out);

}  // namespace engine
