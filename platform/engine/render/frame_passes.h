#pragma once
// The passes drawn round the lit meshes, each with its own GL objects: the sun's depth map, the
// sky, the blob shadows and the smaller target the 3D view is drawn into at a render scale below
// one. Need a current GL context.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/shadow_map.h"

namespace engine {

class ShadowMapPass {
 public:
  ~ShadowMapPass();
  static std::unique_ptr<ShadowMapPass> Create(GlslDialect dialect, int size, std::string& error);
  // Draws the casters' depth into the map; leaves the map's framebuffer bound.
  void Draw(const SceneView& view, const std::vector<size_t>& casters, const ShadowMapFrame& frame, MeshCache& meshes);
  // Binds the map (depth compare on) to `unit`.
  void Bind(int unit) const;

 private:
  ShadowMapPass() = default;
  GLuint program_ = 0, framebuffer_ = 0, depth_ = 0;
  GLint model_ = -1, lightViewProjection_ = -1;
  int size_ = 0;
};

class SkyPass {
 public:
  ~SkyPass();
  static std::unique_ptr<SkyPass> Create(GlslDialect dialect, std::string& error);
  // Over what no mesh covered: depth LEQUAL at the far plane, no depth writes.
  void Draw(const SceneView& view) const;

 private:
  SkyPass() = default;
  GLuint program_ = 0, vao_ = 0;
  GLint inverseViewProjection_ = -1, cameraPosition_ = -1, top_ = -1, horizon_ = -1, ground_ = -1, haze_ = -1;
  GLint sunDirection_ = -1, sunColor_ = -1, sunCos_ = -1;
};

class BlobShadowPass {
 public:
  ~BlobShadowPass();
  static std::unique_ptr<BlobShadowPass> Create(GlslDialect dialect, std::string& error);
  // Blended over the ground, no depth writes; returns the draws made.
  int Draw(const SceneView& view, MeshCache& meshes) const;

 private:
  BlobShadowPass() = default;
  GLuint program_ = 0;
  GLint model_ = -1, viewProjection_ = -1, strength_ = -1;
};

// A colour and depth target of its own size; the 3D view is drawn there and stretched onto the
// window, so the UI drawn after stays at full resolution.
class ScaledTarget {
 public:
  ~ScaledTarget();
  // Binds a target of `width` x `height`, making it again when the size changed.
  void Bind(int width, int height);
  // Stretches it onto framebuffer 0 of `width` x `height` and binds that.
  void Present(int width, int height) const;

 private:
  void Release();
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
