#pragma once
// The GL objects the renderer is made of: a compiled program with its uniform locations and the
// primitive meshes in vertex buffers. Need a current GL context; the benchmark's bare loop uses
// them too, so both draw the same meshes with the same shaders.

#include <map>
#include <memory>
#include <string>

#include "platform/engine/render/gl.h"
#include "platform/engine/render/primitive_mesh.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/shaders.h"

namespace engine {

// Compiles and links both stages; 0 with the GL log (naming the program) in `error` on failure.
GLuint BuildProgram(const ShaderProgramSource& source, std::string& error);

class LitProgram {
 public:
  ~LitProgram();
  // Compiles and links; on failure returns null with the GL log in `error`. The `shadows`
  // variant samples the sun's map bound to texture unit 1.
  static std::unique_ptr<LitProgram> Build(GlslDialect dialect, std::string& error, bool shadows = false);

  void Use() const { glUseProgram(program_); }
  // The per-frame uniforms: camera, lights, fog.
  void SetFrame(const SceneView& view) const;
  // The per-draw uniforms.
  void SetItem(const DrawItem& item) const;
  // The shadows variant: world to the map's clip space (the [-1, 1] box).
  void SetShadowMap(const glm::mat4& lightViewProjection) const;

 private:
  LitProgram() = default;
  GLuint program_ = 0;
  GLint model_ = -1, viewProjection_ = -1, normalMatrix_ = -1, color_ = -1, ambient_ = -1;
  GLint sunDirection_ = -1, sunColor_ = -1, lightCount_ = -1, lightPosition_ = -1, lightColor_ = -1;
  GLint lightDirection_ = -1, cameraPosition_ = -1, fogColor_ = -1, fogRange_ = -1;
  GLint shadowMatrix_ = -1, shadowMap_ = -1;
  GLint flashCount_ = -1, flashPosition_ = -1, flashColor_ = -1;
};

// Compiles and links one program from its sources; 0 with the GL log in `error` on failure.
GLuint BuildProgram(const ShaderProgramSource& source, std::string& error);

class GpuMesh {
 public:
  explicit GpuMesh(const PrimitiveMesh& mesh);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  void Draw() const;

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei indexCount_ = 0;
};

// One GPU mesh per shape (capsules per rounded aspect) and per loaded model, made on first use.
class MeshCache {
 public:
  const GpuMesh& For(const DrawItem& item);

 private:
  std::map<int, std::unique_ptr<GpuMesh>> meshes_;
  std::map<const PrimitiveMesh*, std::unique_ptr<GpuMesh>> models_;
};

}  // namespace engine
