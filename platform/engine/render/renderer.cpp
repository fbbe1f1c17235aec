#include "platform/engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::unique_ptr<Renderer> Renderer::Create(GlslDialect dialect, std::string& error) {
  std::unique_ptr<Renderer> renderer(new Renderer(dialect));
  // The flat programs are what every other falls back on: they must build. The rest are
  // compiled when a frame first draws their kind.
  for (bool shadows : {false, true}) {
    if (!renderer->programs_.For(LitVariant{SurfaceKind::Plain, shadows, false}, error)) return nullptr;
  }
  renderer->shadowPass_ = ShadowMapPass::Create(dialect, renderer->shadowSettings_.size, error);
  if (!renderer->shadowPass_) return nullptr;
  renderer->skyPass_ = SkyPass::Create(dialect, error);
  if (!renderer->skyPass_) return nullptr;
  renderer->blobPass_ = BlobShadowPass::Create(dialect, error);
  if (!renderer->blobPass_) return nullptr;
  renderer->effects_ = EffectDrawer::Create(dialect, error);
  if (!renderer->effects_) return nullptr;
  renderer->figures_ = FigureDrawer::Create(dialect, error);
  if (!renderer->figures_) return nullptr;
  return renderer;
}

void Renderer::DrawShadowMap(const SceneView& view, const ShadowMapFrame& frame) {
  const std::vector<size_t> casters = CullShadowCasters(view, frame);
  lastShadowCasters_ = static_cast<int>(casters.size());
  // Only things that stay put are in the map, so it is drawn again only when its square moved
  // or they changed.
  if (!shadowCache_.NeedsRedraw(frame, CasterSignature(view, casters))) return;
  shadowPass_->Draw(view, casters, frame, meshes_);
  lastDrawCount_ += lastShadowCasters_;
}

const LitProgram& Renderer::ProgramFor(const LitVariant& variant) {
  std::string error;
  if (const LitProgram* program = programs_.For(variant, error)) return *program;
  if (programError_.empty()) programError_ = error;
  LitVariant flat = variant;
  flat.surface = SurfaceKind::Plain;
  return *programs_.For(flat, error);
}

void Renderer::Draw(const SceneView& view, int width, int height, const RenderOptions& options) {
  lastDrawCount_ = 0;
  lastShadowCasters_ = 0;
  lastVariants_.clear();
  const float scale = std::clamp(std::isfinite(options.renderScale) ? options.renderScale : 1.0f, 0.5f, 1.0f);
  const bool scaled = scale < 0.999f && view.hasCamera;
  const bool shadows = options.shadows && view.hasCamera;
  ShadowMapFrame shadowFrame;
  if (shadows) {
    shadowFrame = PlanShadowMap(view, shadowSettings_);
    if (shadowFrame.enabled) DrawShadowMap(view, shadowFrame);
  } else {
    shadowCache_.Invalidate();
  }
  if (scaled) {
    scaledTarget_.Bind(std::max(1, static_cast<int>(std::lround(width * scale))),
                       std::max(1, static_cast<int>(std::lround(height * scale))));
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }
  glDepthMask(GL_TRUE);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view.hasCamera) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Scene scales may mirror a mesh, which turns its winding; both faces are drawn.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const bool mapShadows = shadows && shadowFrame.enabled;
  if (mapShadows) shadowPass_->Bind(1);
  // One program per surface kind drawn, each set up once for the frame.
  for (const LitBatch& batch : PlanLitBatches(view, mapShadows, options.materials)) {
    const LitProgram& lit = ProgramFor(batch.variant);
    lastVariants_.push_back(batch.variant);
    lit.Use();
    lit.SetFrame(view);
    if (mapShadows) lit.SetShadowMap(shadowFrame.lightViewProjection);
    for (size_t index : batch.items) {
      const DrawItem& item = view.items[index];
      lit.SetItem(item);
      meshes_.For(item).Draw();
      ++lastDrawCount_;
    }
  }
  lastDrawCount_ += figures_->Draw(view, mapShadows, shadowFrame.lightViewProjection);
  if (shadows) lastDrawCount_ += blobPass_->Draw(view, meshes_);
  if (options.sky && view.sky.enabled) {
    skyPass_->Draw(view);
    ++lastDrawCount_;
  }
  lastDrawCount_ += effects_->Draw(view);
  glBindVertexArray(0);
  glUseProgram(0);
  if (scaled) scaledTarget_.Present(width, height);
}

}  // namespace engine
