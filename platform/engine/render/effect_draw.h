#pragma once
// Draws a frame's see-through effects after everything solid: the effect program, one unit quad,
// blended over the scene, tested against its depth but not writing it, so effects never hide one
// another or what stands behind them. Needs a current GL context.

#include <memory>
#include <string>

#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/scene_view.h"

namespace engine {

class EffectDrawer {
 public:
  ~EffectDrawer();
  EffectDrawer(const EffectDrawer&) = delete;
  EffectDrawer& operator=(const EffectDrawer&) = delete;
  // Null with the reason in `error` when the shaders do not build.
  static std::unique_ptr<EffectDrawer> Create(GlslDialect dialect, std::string& error);

  // Returns the number of effects drawn.
  int Draw(const SceneView& view);

 private:
  EffectDrawer() = default;
  GLuint program_ = 0;
  GLint model_ = -1, viewProjection_ = -1, color_ = -1, round_ = -1;
  std::unique_ptr<GpuMesh> quad_;
};

}  // namespace engine
