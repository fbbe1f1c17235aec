#pragma once
// Draws a scene's view into the current GL framebuffer: clear to the camera's background, the
// sun's shadow map when it must be drawn again, every mesh lit by the frame's lights and fogged,
// the figures' blob shadows, the sky over what nothing covered, then the see-through effects over
// them. Needs a current GL 3.3 core (or GLES 3.0) context; it owns no window and no loop, so any
// front end can call it once per frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/render/effect_draw.h"
#include "platform/engine/render/figure_draw.h"
#include "platform/engine/render/frame_passes.h"
#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/shadow_map.h"

namespace engine {

// The player's graphics choices the renderer follows. All off and a scale of 1 draw as the
// game first did: flat clear, unshadowed meshes.
struct RenderOptions {
  bool sky = true;            // the scene's sky, when its render settings have one
  bool shadows = true;        // the sun's map and the blob shadows
  float renderScale = 1.0f;   // 0.5..1 of the window's size for the 3D view
  bool materials = true;      // each surface kind's pattern; off, every mesh in its flat colour
};

class Renderer {
 public:
  // Null with the reason in `error` when the shaders do not build.
  static std::unique_ptr<Renderer> Create(GlslDialect dialect, std::string& error);

  void Draw(const SceneView& view, int width, int height, const RenderOptions& options = {});
  int lastDrawCount() const { return lastDrawCount_; }
  // Times the sun's map was drawn since the renderer was made.
  int shadowMapRedraws() const { return shadowCache_.redraws(); }
  int lastShadowCasters() const { return lastShadowCasters_; }
  // The lit programs the last frame drew with, in the order it used them.
  const std::vector<LitVariant>& lastVariants() const { return lastVariants_; }
  // The lit programs compiled so far: each variant once, on the first frame that needs it.
  const LitProgramCache& programs() const { return programs_; }
  // Why a variant did not build (its items were drawn flat instead); empty when all did.
  const std::string& programError() const { return programError_; }

 private:
  explicit Renderer(GlslDialect dialect) : programs_(dialect) {}
  void DrawShadowMap(const SceneView& view, const ShadowMapFrame& frame);
  // The variant's program, or the flat one of the same shadows when it does not build.
  const LitProgram& ProgramFor(const LitVariant& variant);

  LitProgramCache programs_;
  std::vector<LitVariant> lastVariants_;
  std::string programError_;
  std::unique_ptr<ShadowMapPass> shadowPass_;
  std::unique_ptr<SkyPass> skyPass_;
  std::unique_ptr<BlobShadowPass> blobPass_;
  ScaledTarget scaledTarget_;
  ShadowMapSettings shadowSettings_;
  ShadowMapCache shadowCache_;
  std::unique_ptr<EffectDrawer> effects_;
  std::unique_ptr<FigureDrawer> figures_;
  MeshCache meshes_;
  int lastDrawCount_ = 0;
  int lastShadowCasters_ = 0;
};

}  // namespace engine
