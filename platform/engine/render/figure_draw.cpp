#include "platform/engine/render/figure_draw.h"

#include <cstddef>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/render/figure_mesh.h"

namespace engine {

FigureDrawer::~FigureDrawer() {
  for (auto& [kind, mesh] : meshes_) {
    glDeleteBuffers(1, &mesh.ibo);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteVertexArrays(1, &mesh.vao);
  }
}

std::unique_ptr<FigureDrawer> FigureDrawer::Create(GlslDialect dialect, std::string& error) {
  std::unique_ptr<FigureDrawer> drawer(new FigureDrawer());
  for (const bool shadows : {false, true}) {
    Program& program = shadows ? drawer->shadowed_ : drawer->plain_;
    program.lit = LitProgram::Build(SkinnedLitShaderSource(dialect, shadows), error);
    if (!program.lit) return nullptr;
    program.bones = glGetUniformLocation(program.lit->id(), "uBones");
    program.palette = glGetUniformLocation(program.lit->id(), "uPalette");
    const GLint map = glGetUniformLocation(program.lit->id(), "uShadowMap");
    if (map >= 0) {
      glUseProgram(program.lit->id());
      glUniform1i(map, 1);
      glUseProgram(0);
    }
  }
  return drawer;
}

const FigureDrawer::Mesh& FigureDrawer::MeshFor(const std::shared_ptr<const SkinnedMesh>& source) {
  Mesh& mesh = meshes_[source.get()];
  if (mesh.vao) return mesh;
  mesh.source = source;
  const SkinnedMesh& built = *source;
  mesh.indexCount = static_cast<GLsizei>(built.indices.size());
  glGenVertexArrays(1, &mesh.vao);
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(built.vertices.size() * sizeof(SkinnedVertex)),
               built.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(built.indices.size() * sizeof(uint32_t)),
               built.indices.data(), GL_STATIC_DRAW);
  auto attribute = [](GLuint at, GLint count, size_t offset) {
    glEnableVertexAttribArray(at);
    glVertexAttribPointer(at, count, GL_FLOAT, GL_FALSE, sizeof(SkinnedVertex), reinterpret_cast<void*>(offset));
  };
  attribute(0, 3, offsetof(SkinnedVertex, position));
  attribute(1, 3, offsetof(SkinnedVertex, normal));
  attribute(2, 2, offsetof(SkinnedVertex, bones));
  attribute(3, 2, offsetof(SkinnedVertex, weights));
  attribute(4, 1, offsetof(SkinnedVertex, slot));
  attribute(5, 3, offsetof(SkinnedVertex, color));
  attribute(6, 1, offsetof(SkinnedVertex, own));
  glBindVertexArray(0);
  return mesh;
}

int FigureDrawer::Draw(const SceneView& view, bool shadows, const glm::mat4& lightViewProjection) {
  if (view.figures.empty()) return 0;
  const Program& program = shadows ? shadowed_ : plain_;
  program.lit->Use();
  program.lit->SetFrame(view);
  if (shadows) program.lit->SetShadowMap(lightViewProjection);
  int draws = 0;
  std::vector<glm::vec4> palette;
  for (const FigureDraw& figure : view.figures) {
    if (figure.skin.empty() || !figure.mesh) continue;
    DrawItem item;
    item.model = figure.model;
    program.lit->SetItem(item);
    glUniformMatrix4fv(program.bones, static_cast<GLsizei>(figure.skin.size()), GL_FALSE, glm::value_ptr(figure.skin[0]));
    palette.clear();
    for (const Color& c : figure.palette) palette.emplace_back(c.r, c.g, c.b, c.a);
    glUniform4fv(program.palette, static_cast<GLsizei>(palette.size()), glm::value_ptr(palette[0]));
    const Mesh& mesh = MeshFor(figure.mesh);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws;
  }
  return draws;
}

}  // namespace engine
