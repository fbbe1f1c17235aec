#pragma once
// Where the sun's shadow map lies and when it must be drawn again, without any GL (tested
// headless). One square map round a point ahead of the camera, seen along the sun. The square
// sits on a grid in the sun's frame whose step is a whole number of texels, so as the player
// walks the map jumps a grid step at a time: the shadows' edges never crawl, and the casters,
// all of which stay put, need drawing only when the square moves or they change.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/render/scene_view.h"

namespace engine {

struct ShadowMapSettings {
  int size = 1024;           // texels a side
  float extent = 96;         // metres a side
  float ahead = 24;          // metres from the camera to the square's centre, along the view
  int gridStepTexels = 128;  // the square moves in steps of this many texels
  float depthRange = 150;    // metres the map reaches either way along the sun
};

struct ShadowMapFrame {
  bool enabled = false;                // false without a sun
  glm::mat4 lightViewProjection{1.0f};  // world to the map's clip space
  glm::ivec3 square{0, 0, 0};           // the square's place on the grid; a change means redraw
};

// The map for this view; not enabled when there is no sun.
ShadowMapFrame PlanShadowMap(const SceneView& view, const ShadowMapSettings& settings);

// The items that cast into the map: those marked to, whose bounds reach into the square (or lie
// between it and the sun). Indices into view.items.
std::vector<size_t> CullShadowCasters(const SceneView& view, const ShadowMapFrame& frame);

// A fingerprint of the casters (their shapes and matrices), so the map is redrawn when one
// changes (a level switched, a crate moved) even while the square stays.
uint64_t CasterSignature(const SceneView& view, const std::vector<size_t>& casters);

// Decides, frame by frame, whether the map must be drawn again.
class ShadowMapCache {
 public:
  // True when the square moved, the casters changed or nothing is drawn yet; remembers them.
  bool NeedsRedraw(const ShadowMapFrame& frame, uint64_t casterSignature);
  // Forget the map (the GL target was made again, or shadows were off).
  void Invalidate() { valid_ = false; }
  int redraws() const { return redraws_; }

 private:
  bool valid_ = false;
  glm::ivec3 square_{0, 0, 0};
  uint64_t signature_ = 0;
  int redraws_ = 0;
};

}  // namespace engine
