#include "platform/engine/render/effect_draw.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

PrimitiveMesh UnitQuad() {
  PrimitiveMesh quad;
  const Vec3 normal{0, 0, -1};
  for (const Vec3& corner : {Vec3{-0.5f, -0.5f, 0}, Vec3{0.5f, -0.5f, 0}, Vec3{0.5f, 0.5f, 0}, Vec3{-0.5f, 0.5f, 0}}) {
    quad.vertices.push_back({corner, normal});
  }
  quad.indices = {0, 1, 2, 0, 2, 3};
  return quad;
}

}  // namespace

EffectDrawer::~EffectDrawer() {
  if (program_) glDeleteProgram(program_);
}

std::unique_ptr<EffectDrawer> EffectDrawer::Create(GlslDialect dialect, std::string& error) {
  const GLuint program = BuildProgram(EffectShaderSource(dialect), error);
  if (!program) return nullptr;
  std::unique_ptr<EffectDrawer> drawer(new EffectDrawer());
  drawer->program_ = program;
  drawer->model_ = glGetUniformLocation(program, "uModel");
  drawer->viewProjection_ = glGetUniformLocation(program, "uViewProjection");
  drawer->color_ = glGetUniformLocation(program, "uColor");
  drawer->round_ = glGetUniformLocation(program, "uRound");
  drawer->quad_ = std::make_unique<GpuMesh>(UnitQuad());
  return drawer;
}

int EffectDrawer::Draw(const SceneView& view) {
  if (view.effects.empty() || !view.hasCamera) return 0;
  glUseProgram(program_);
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  int drawn = 0;
  for (const EffectDraw& effect : view.effects) {
    glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(effect.model));
    glUniform4f(color_, effect.color.r, effect.color.g, effect.color.b, effect.color.a);
    glUniform1i(round_, effect.round ? 1 : 0);
    quad_->Draw();
    ++drawn;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return drawn;
}

}  // namespace engine
