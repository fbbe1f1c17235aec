#pragma once
// The GL objects the renderer is made of: a compiled program with its uniform locations and the
// primitive meshes in vertex buffers. Need a current GL context; the benchmark's bare loop uses
// them too, so both draw the same meshes with the same shaders.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/render/gl.h"
#include "platform/engine/render/primitive_mesh.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/shaders.h"
#include "platform/engine/render/surface_shaders.h"

namespace engine {

// Compiles and links both stages; 0 with the GL log (naming the program) in `error` on failure.
GLuint BuildProgram(const ShaderProgramSource& source, std::string& error);

class LitProgram {
 public:
  ~LitProgram();
  // Compiles and links; on failure returns null with the GL log in `error`. The `shadows`
  // variant samples the sun's map bound to texture unit 1.
  static std::unique_ptr<LitProgram> Build(GlslDialect dialect, std::string& error, bool shadows = false);
  static std::unique_ptr<LitProgram> Build(GlslDialect dialect, const LitVariant& variant, std::string& error);
  // The same from a variant's sources (the skinned one), with the same uniforms.
  static std::unique_ptr<LitProgram> Build(const ShaderProgramSource& source, std::string& error);
  GLuint id() const { return program_; }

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

// The lit programs by variant, each compiled the first time a frame asks for it and kept.
class LitProgramCache {
 public:
  explicit LitProgramCache(GlslDialect dialect) : dialect_(dialect) {}
  // Null with the reason in `error` when the variant does not build; it is not tried again.
  const LitProgram* For(const LitVariant& variant, std::string& error);
  // Programs compiled so far (failures included), for checking that each is built once.
  int builds() const { return builds_; }
  // The variants held, in key order.
  std::vector<LitVariant> variants() const;

 private:
  GlslDialect dialect_;
  std::map<LitVariant, std::unique_ptr<LitProgram>> programs_;
  int builds_ = 0;
};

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
