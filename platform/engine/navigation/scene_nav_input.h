#pragma once
// What a scene file gives the navigation bake: its agent settings and its static level geometry.
// Reads the parsed file only (no objects are made), so it runs on the loader's thread.
//
//   "settings": { "navigation": { "agentRadius": 0.4, "agentHeight": 1.8,
//                                 "agentMaxClimb": 0.4, "agentMaxSlope": 45 } }
//
// Every key is optional (NavBuildSettings' defaults); "cellSize" and "cellHeight" (m) may be
// given too, and the height detail: "detailSampleDistance" in cells (default 6) and
// "detailSampleMaxError" in cell heights (default 1), so it scales with the cells. Geometry: every static (isStatic), solid (not isTrigger) BoxCollider and MeshCollider, in
// world space composed from the objects' position, rotation and scale. Those on objects active
// in the file make the always-present geometry; those under an object inactive in the file are
// out of the physics world until it is activated, so each such dormant subtree is kept apart as
// a part that joins the geometry while its root is active in the hierarchy. A dormant subtree
// inside another is a part of its own (its root is active only when both are).
//
// A mesh collider most of whose area faces down (imported with the other handedness, its floors
// wound towards the ground) bakes onto the undersides of things: it gets a warning. It is baked
// as wound all the same, since a mesh that is truly a ceiling or an overhang looks the same.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/core/scene_file.h"
#include "platform/engine/navigation/nav_build.h"

namespace engine {

// The static colliders of one dormant subtree, placed where they stand once it is activated.
struct SceneNavPart {
  std::string path;                // of the subtree's root object, from a root of the scene
  std::vector<std::size_t> route;  // the root's index among the scene's roots, then child indices
  NavBuildInput geometry;
  int colliderCount = 0;
};

struct SceneNavInput {
  bool requested = false;  // the scene has navigation settings
  NavBuildSettings settings;
  NavBuildInput geometry;  // the colliders of objects active in the file
  int colliderCount = 0;   // colliders that went into the geometry
  std::vector<SceneNavPart> parts;  // dormant subtrees holding static colliders, in file order
  // Suspect but bakeable input, one line each, naming the object (a mesh wound the wrong way).
  std::vector<std::string> warnings;
};

// The geometry with the given parts active: the always-present triangles, then each part's in
// the order given (indices into input.parts). The same parts in the same order give the same
// triangles, hence the same bake hash.
NavBuildInput CombinedGeometry(const SceneNavInput& input, const std::vector<int>& activeParts);

// Empty on success; otherwise what is wrong, naming the setting or the object and component.
std::string ReadSceneNavInput(const SceneBlueprint& scene, SceneNavInput& out);

}  // namespace engine
