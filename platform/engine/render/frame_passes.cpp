#include "platform/engine/render/frame_passes.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

ShadowMapPass::~ShadowMapPass() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) glDeleteTextures(1, &depth_);
  if (program_) glDeleteProgram(program_);
}

std::unique_ptr<ShadowMapPass> ShadowMapPass::Create(GlslDialect dialect, int size, std::string& error) {
  const GLuint program = BuildProgram(ShadowDepthShaderSource(dialect), error);
  if (!program) return nullptr;
  std::unique_ptr<ShadowMapPass> pass(new ShadowMapPass());
  pass->program_ = program;
  pass->model_ = glGetUniformLocation(program, "uModel");
  pass->lightViewProjection_ = glGetUniformLocation(program, "uLightViewProjection");
  pass->size_ = size;
  glGenTextures(1, &pass->depth_);
  glBindTexture(GL_TEXTURE_2D, pass->depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear with compare: one tap filters four texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &pass->framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, pass->framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, pass->depth_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map's framebuffer is not complete (status " + std::to_string(status) + ")";
    return nullptr;
  }
  return pass;
}

void ShadowMapPass::Draw(const SceneView& view, const std::vector<size_t>& casters, const ShadowMapFrame& frame,
                         MeshCache& meshes) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // Depth pushed back by the faces' slope as well, for faces the sun grazes.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(program_);
  glUniformMatrix4fv(lightViewProjection_, 1, GL_FALSE, glm::value_ptr(frame.lightViewProjection));
  for (size_t index : casters) {
    const DrawItem& item = view.items[index];
    glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(item.model));
    meshes.For(item).Draw();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void ShadowMapPass::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, depth_);
  glActiveTexture(GL_TEXTURE0);
}

SkyPass::~SkyPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

std::unique_ptr<SkyPass> SkyPass::Create(GlslDialect dialect, std::string& error) {
  const GLuint program = BuildProgram(SkyShaderSource(dialect), error);
  if (!program) return nullptr;
  std::unique_ptr<SkyPass> pass(new SkyPass());
  pass->program_ = program;
  auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
  pass->inverseViewProjection_ = at("uInverseViewProjection");
  pass->cameraPosition_ = at("uCameraPosition");
  pass->top_ = at("uTop");
  pass->horizon_ = at("uHorizon");
  pass->ground_ = at("uGround");
  pass->haze_ = at("uHaze");
  pass->sunDirection_ = at("uSunDirection");
  pass->sunColor_ = at("uSunColor");
  pass->sunCos_ = at("uSunCos");
  // The triangle's corners come from the vertex index; core GL still wants a vertex array bound.
  glGenVertexArrays(1, &pass->vao_);
  return pass;
}

void SkyPass::Draw(const SceneView& view) const {
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  const glm::mat4 inverse = glm::inverse(view.viewProjection);
  glUniformMatrix4fv(inverseViewProjection_, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(cameraPosition_, 1, glm::value_ptr(view.cameraPosition));
  glUniform3fv(top_, 1, glm::value_ptr(view.sky.top));
  glUniform3fv(horizon_, 1, glm::value_ptr(view.sky.horizon));
  glUniform3fv(ground_, 1, glm::value_ptr(view.sky.ground));
  const Vec3 haze = view.fog ? view.fogColor : view.sky.horizon;
  glUniform3fv(haze_, 1, glm::value_ptr(haze));
  glUniform3fv(sunDirection_, 1, glm::value_ptr(view.sunDirection));
  glUniform3fv(sunColor_, 1, glm::value_ptr(view.sunColor));
  glUniform1f(sunCos_, std::cos(glm::radians(view.sky.sunSize * 0.5f)));
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

BlobShadowPass::~BlobShadowPass() {
  if (program_) glDeleteProgram(program_);
}

std::unique_ptr<BlobShadowPass> BlobShadowPass::Create(GlslDialect dialect, std::string& error) {
  const GLuint program = BuildProgram(BlobShadowShaderSource(dialect), error);
  if (!program) return nullptr;
  std::unique_ptr<BlobShadowPass> pass(new BlobShadowPass());
  pass->program_ = program;
  pass->model_ = glGetUniformLocation(program, "uModel");
  pass->viewProjection_ = glGetUniformLocation(program, "uViewProjection");
  pass->strength_ = glGetUniformLocation(program, "uStrength");
  return pass;
}

int BlobShadowPass::Draw(const SceneView& view, MeshCache& meshes) const {
  if (view.blobs.empty()) return 0;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  // Pulled towards the eye so the disc wins over the ground it lies on.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -2);
  glUseProgram(program_);
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniform1f(strength_, 0.45f);
  DrawItem plane;
  plane.shape = PrimitiveShape::Plane;
  const GpuMesh& mesh = meshes.For(plane);
  int draws = 0;
  for (const BlobShadow& blob : view.blobs) {
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), blob.position + Vec3{0, 0.03f, 0}),
                                   Vec3{blob.radius * 2, 1, blob.radius * 2});
    glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(m));
    mesh.Draw();
    ++draws;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return draws;
}

ScaledTarget::~ScaledTarget() { Release(); }

void ScaledTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

void ScaledTarget::Bind(int width, int height) {
  if (!framebuffer_ || width != width_ || height != height_) {
    Release();
    width_ = width;
    height_ = height;
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

void ScaledTarget::Present(int width, int height) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace engine
