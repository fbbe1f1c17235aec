#include "platform/engine/render/gl_resources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

// Returns 0 on failure, with the GL log cut to fit 2048 bytes in `error` and no shader object left
// behind. On success the caller owns the shader and must delete it.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

LitProgram::~LitProgram() {
  if (program_) glDeleteProgram(program_);
}

GLuint BuildProgram(const ShaderProgramSource& source, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, source.vertex, error);
  if (!vs) {
    error = source.name + " " + error;
    return 0;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, source.fragment, error);
  if (!fs) {
    error = source.name + " " + error;
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = source.name + " shader link: " + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

std::unique_ptr<LitProgram> LitProgram::Build(GlslDialect dialect, std::string& error, bool shadows) {
  return Build(dialect, LitVariant{SurfaceKind::Plain, shadows, false}, error);
}

const LitProgram* LitProgramCache::For(const LitVariant& variant, std::string& error) {
  auto found = programs_.find(variant);
  if (found == programs_.end()) {
    ++builds_;
    found = programs_.emplace(variant, LitProgram::Build(dialect_, variant, error)).first;
  }
  return found->second.get();
}

std::vector<LitVariant> LitProgramCache::variants() const {
  std::vector<LitVariant> held;
  for (const auto& [variant, program] : programs_) held.push_back(variant);
  return held;
}

std::unique_ptr<LitProgram> LitProgram::Build(GlslDialect dialect, const LitVariant& variant, std::string& error) {
  return Build(LitShaderSource(dialect, variant), error);
}

std::unique_ptr<LitProgram> LitProgram::Build(const ShaderProgramSource& source, std::string& error) {
  const GLuint program = BuildProgram(source, error);
  if (!program) return nullptr;
  std::unique_ptr<LitProgram> p(new LitProgram());
  p->program_ = program;
  auto at = [&](const char* name) { return glGetUniformLocation(p->program_, name); };
  p->model_ = at("uModel");
  p->viewProjection_ = at("uViewProjection");
  p->normalMatrix_ = at("uNormalMatrix");
  p->color_ = at("uColor");
  p->ambient_ = at("uAmbient");
  p->sunDirection_ = at("uSunDirection");
  p->sunColor_ = at("uSunColor");
  p->lightCount_ = at("uLightCount");
  p->lightPosition_ = at("uLightPosition");
  p->lightColor_ = at("uLightColor");
  p->lightDirection_ = at("uLightDirection");
  p->cameraPosition_ = at("uCameraPosition");
  p->fogColor_ = at("uFogColor");
  p->fogRange_ = at("uFogRange");
  p->shadowMatrix_ = at("uShadowMatrix");
  p->shadowMap_ = at("uShadowMap");
  if (p->shadowMap_ >= 0) {
    glUseProgram(p->program_);
    glUniform1i(p->shadowMap_, 1);
    glUseProgram(0);
  }
  p->flashCount_ = at("uFlashCount");
  p->flashPosition_ = at("uFlashPosition");
  p->flashColor_ = at("uFlashColor");
  return p;
}

void LitProgram::SetFrame(const SceneView& view) const {
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniform3fv(ambient_, 1, glm::value_ptr(view.ambient));
  glUniform3fv(sunDirection_, 1, glm::value_ptr(view.sunDirection));
  glUniform3fv(sunColor_, 1, glm::value_ptr(view.sunColor));
  std::vector<glm::vec4> positions, colors, directions;
  for (const LocalLight& l : view.lights) {
    positions.emplace_back(l.position, l.range);
    colors.emplace_back(l.color, l.spot ? 1.0f : 0.0f);
    directions.emplace_back(l.direction, l.cosHalfAngle);
  }
  const auto count = static_cast<GLsizei>(positions.size());
  glUniform1i(lightCount_, count);
  if (count > 0) {
    glUniform4fv(lightPosition_, count, glm::value_ptr(positions[0]));
    glUniform4fv(lightColor_, count, glm::value_ptr(colors[0]));
    glUniform4fv(lightDirection_, count, glm::value_ptr(directions[0]));
  }
  std::vector<glm::vec4> flashPositions;
  std::vector<glm::vec3> flashColors;
  for (const LocalLight& l : view.flashLights) {
    flashPositions.emplace_back(l.position, l.range);
    flashColors.push_back(l.color);
  }
  const auto flashes = static_cast<GLsizei>(flashPositions.size());
  glUniform1i(flashCount_, flashes);
  if (flashes > 0) {
    glUniform4fv(flashPosition_, flashes, glm::value_ptr(flashPositions[0]));
    glUniform3fv(flashColor_, flashes, glm::value_ptr(flashColors[0]));
  }
  glUniform3fv(cameraPosition_, 1, glm::value_ptr(view.cameraPosition));
  glUniform4f(fogColor_, view.fogColor.x, view.fogColor.y, view.fogColor.z, view.fog ? 1.0f : 0.0f);
  glUniform2f(fogRange_, view.fogStart, view.fogEnd);
}

void LitProgram::SetItem(const DrawItem& item) const {
  glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(item.model));
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
  // of (2, 1, 1) multiplies normals by (0.5, 1, 1).
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
  glUniformMatrix3fv(normalMatrix_, 1, GL_FALSE, glm::value_ptr(normal));
  glUniform4f(color_, item.color.r, item.color.g, item.color.b, item.color.a);
}

void LitProgram::SetShadowMap(const glm::mat4& lightViewProjection) const {
  // Clip space [-1, 1] to the map's texture space [0, 1], depth included.
  const glm::mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
  const glm::mat4 m = bias * lightViewProjection;
  glUniformMatrix4fv(shadowMatrix_, 1, GL_FALSE, glm::value_ptr(m));
}

GpuMesh::GpuMesh(const PrimitiveMesh& mesh) : indexCount_(static_cast<GLsizei>(mesh.indices.size())) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  // The vertex array records this binding, so it must be made while vao_ is bound and left in
  // place until vao_ is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Draw() const {
  glBindVertexArray(vao_);
  // With an index buffer bound, the null pointer means offset 0 into it. The vertex array stays
  // bound afterwards; the renderer unbinds it after the last item.
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

const GpuMesh& MeshCache::For(const DrawItem& item) {
  if (item.mesh) {
    auto& slot = models_[item.mesh];
    if (!slot) slot = std::make_unique<GpuMesh>(*item.mesh);
    return *slot;
  }
  // Capsules differ by their proportions, rounded to a tenth.
  int key = static_cast<int>(item.shape) * 10000;
  float aspect = 2;
  if (item.shape == PrimitiveShape::Capsule) {
    aspect = std::round(std::clamp(item.capsuleAspect, 1.0f, 20.0f) * 10) / 10;
    key += static_cast<int>(aspect * 10);
  }
  auto& slot = meshes_[key];
  if (!slot) slot = std::make_unique<GpuMesh>(BuildPrimitiveMesh(item.shape, aspect));
  return *slot;
}

}  // namespace engine
