#pragma once
// Draws a scene's view into the current GL framebuffer: clear to the camera's background, then
// every mesh lit by the frame's lights and fogged, then the see-through effects over them. Needs a current GL 3.3 core (or GLES 3.0)
// context; it owns no window and no loop, so any front end can call it once per frame.

#include <memory>
#include <string>

#include "platform/engine/render/effect_draw.h"
#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/scene_view.h"

namespace engine {

class Renderer {
 public:
  // Null with the reason in `error` when the shaders do not build.
  static std::unique_ptr<Renderer> Create(GlslDialect dialect, std::string& error);

  void Draw(const SceneView& view, int width, int height);
  int lastDrawCount() const { return lastDrawCount_; }

 private:
  Renderer() = default;
  std::unique_ptr<LitProgram> program_;
  std::unique_ptr<EffectDrawer> effects_;
  MeshCache meshes_;
  int lastDrawCount_ = 0;
};

}  // namespace engine
