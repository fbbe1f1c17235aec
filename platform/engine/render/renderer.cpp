#include "platform/engine/render/renderer.h"

namespace engine {

std::unique_ptr<Renderer> Renderer::Create(GlslDialect dialect, std::string& error) {
  auto program = LitProgram::Build(dialect, error);
  if (!program) return nullptr;
  auto effects = EffectDrawer::Create(dialect, error);
  if (!effects) return nullptr;
  std::unique_ptr<Renderer> renderer(new Renderer());
  renderer->program_ = std::move(program);
  renderer->effects_ = std::move(effects);
  return renderer;
}

void Renderer::Draw(const SceneView& view, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  lastDrawCount_ = 0;
  if (!view.hasCamera) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Scene scales may mirror a mesh, which turns its winding; both faces are drawn.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  program_->Use();
  program_->SetFrame(view);
  for (const DrawItem& item : view.items) {
    program_->SetItem(item);
    meshes_.For(item).Draw();
    ++lastDrawCount_;
  }
  lastDrawCount_ += effects_->Draw(view);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace engine
