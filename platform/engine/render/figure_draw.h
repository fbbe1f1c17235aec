#pragma once
// Draws the frame's skinned figures: one draw each with the skinned lit program, their meshes
// (one per headgear) in vertex buffers made on first use. Needs a current GL context.

#include <map>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/scene_view.h"

namespace engine {

class FigureDrawer {
 public:
  ~FigureDrawer();
  // Null with the reason in `error` when the skinned programs do not build.
  static std::unique_ptr<FigureDrawer> Create(GlslDialect dialect, std::string& error);
  // Draws every figure of the view; with `shadows` through the variant that reads the sun's map
  // (bound by the caller) with `lightViewProjection`. Returns the draws made.
  int Draw(const SceneView& view, bool shadows, const glm::mat4& lightViewProjection);

 private:
  struct Program {
    std::unique_ptr<LitProgram> lit;
    GLint bones = -1, palette = -1;
  };
  struct Mesh {
    std::shared_ptr<const SkinnedMesh> source;  // kept, so its address is never another's
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  FigureDrawer() = default;
  const Mesh& MeshFor(const std::shared_ptr<const SkinnedMesh>& mesh);

  Program plain_, shadowed_;
  std::map<const SkinnedMesh*, Mesh> meshes_;
};

}  // namespace engine
