#pragma once
// Whether someone can see a figure: the one rule for what the map may show of an enemy (and for
// anything else that must know only what the player could know). A figure is in plain sight of
// a viewer when the middle of its body is inside the viewer's view, it stands at least
// `minimumPixels` tall on a screen `screenHeight` pixels high, and level geometry (the
// `blockers` layers) hides neither its middle nor its head from the viewer's eye.

#include <optional>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace engine {
class PhysicsService;
class Runtime;
class SceneObject;
}

namespace minimap {

struct Viewer {
  engine::Vec3 eye{0, 0, 0};
  engine::Quat rotation{1, 0, 0, 0};  // forward is +z of this rotation
  float verticalFieldOfView = 60;     // degrees
  float aspect = 16.0f / 9.0f;        // width over height
};

struct SightRule {
  float screenHeight = 720;  // pixels
  float minimumPixels = 6;   // the figure's least height on that screen
  float nearest = 0.2f;      // m in front of the eye below which nothing is judged
  engine::LayerMask blockers = engine::LayerBit(0);
};

// The camera's vertical angle as the scene gives it, read by name (the camera is the renderer's,
// which the map does not link); `fallback` when it names none.
float FieldOfViewOf(const engine::SceneObject& camera, float fallback);
// The player's eye: the main camera where it is and as it is drawn (the user's field of view).
// Nothing without a main camera.
std::optional<Viewer> MainCameraViewer(engine::Runtime& runtime);

// `feet` is where the figure stands, `height` its height (m). Without physics nothing hides it.
bool InPlainSight(const Viewer& viewer, const engine::Vec3& feet, float height, const SightRule& rule,
                  engine::PhysicsService* physics);

}  // namespace minimap
