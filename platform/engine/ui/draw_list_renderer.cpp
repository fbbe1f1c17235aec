#include "platform/engine/ui/draw_list_renderer.h"

#include <imgui.h>

#include <cstdint>

#include "platform/engine/render/gl_resources.h"

namespace engine {
namespace {

constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

GLuint TextureOf(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<intptr_t>(id)); }
ImTextureID IdOf(GLuint texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

const void* ByteOffset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

}  // namespace

DrawListRenderer::~DrawListRenderer() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

std::unique_ptr<DrawListRenderer> DrawListRenderer::Create(GlslDialect dialect, std::string& error) {
  std::unique_ptr<DrawListRenderer> r(new DrawListRenderer());
  r->program_ = BuildProgram(UiShaderSource(dialect), error);
  if (!r->program_) return nullptr;
  r->projection_ = glGetUniformLocation(r->program_, "uProjection");
  glUseProgram(r->program_);
  glUniform1i(glGetUniformLocation(r->program_, "uAtlas"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glGenBuffers(1, &r->ibo_);
  glBindVertexArray(r->vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ibo_);  // kept by the vertex array
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Large lists keep 16-bit indices by starting commands at a vertex offset, which this
  // renderer honours by pointing the attributes there (GLES 3.0 has no base-vertex draw).
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "squadfire_gl";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return r;
}

void DrawListRenderer::PrepareFontAtlas() {
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  if (atlas_ && fonts.IsBuilt() && fonts.TexID == IdOf(atlas_)) return;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  fonts.GetTexDataAsRGBA32(&pixels, &width, &height);  // builds the atlas when it is not
  if (!atlas_) glGenTextures(1, &atlas_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  fonts.SetTexID(IdOf(atlas_));
  ++atlasUploads_;
}

void DrawListRenderer::PointAttributesAt(size_t firstVertex) {
  const size_t base = firstVertex * sizeof(ImDrawVert);
  constexpr GLsizei stride = sizeof(ImDrawVert);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(base + offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(base + offsetof(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, ByteOffset(base + offsetof(ImDrawVert, col)));
}

void DrawListRenderer::SetUpState(const ImDrawData& data, int framebufferWidth, int framebufferHeight) {
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  // Pixels of the display rectangle to clip space, y down.
  const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
  const float projection[16] = {2 / (r - l),       0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                                (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  glUseProgram(program_);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

// All lists in one pair of buffers, storage given anew each frame so the driver never waits for
// the last frame's draws to let go of it.
void DrawListRenderer::UploadLists(const ImDrawData& data) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(data.TotalVtxCount) * sizeof(ImDrawVert)), nullptr, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(data.TotalIdxCount) * sizeof(ImDrawIdx)), nullptr,
               GL_STREAM_DRAW);
  size_t vertices = 0, indices = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertices * sizeof(ImDrawVert)),
                    static_cast<GLsizeiptr>(static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert)), list.VtxBuffer.Data);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(indices * sizeof(ImDrawIdx)),
                    static_cast<GLsizeiptr>(static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx)), list.IdxBuffer.Data);
    vertices += static_cast<size_t>(list.VtxBuffer.Size);
    indices += static_cast<size_t>(list.IdxBuffer.Size);
  }
}

void DrawListRenderer::Render(const ImDrawData& data) {
  const int fbWidth = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  const int fbHeight = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  if (fbWidth <= 0 || fbHeight <= 0 || data.TotalVtxCount <= 0) return;
  SetUpState(data, fbWidth, fbHeight);
  UploadLists(data);
  const ImVec2 clipOffset = data.DisplayPos, clipScale = data.FramebufferScale;
  size_t listVertices = 0, listIndices = 0;
  size_t pointedAt = SIZE_MAX;
  GLuint bound = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
          SetUpState(data, fbWidth, fbHeight);
          pointedAt = SIZE_MAX;
          bound = 0;
        } else {
          cmd.UserCallback(&list, &cmd);
        }
        continue;
      }
      const float x0 = (cmd.ClipRect.x - clipOffset.x) * clipScale.x, y0 = (cmd.ClipRect.y - clipOffset.y) * clipScale.y;
      const float x1 = (cmd.ClipRect.z - clipOffset.x) * clipScale.x, y1 = (cmd.ClipRect.w - clipOffset.y) * clipScale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // GL's scissor counts rows from the bottom.
      glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fbHeight) - y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0));
      const GLuint texture = TextureOf(cmd.GetTexID());
      if (texture != bound) {
        glBindTexture(GL_TEXTURE_2D, texture);
        bound = texture;
      }
      const size_t firstVertex = listVertices + cmd.VtxOffset;
      if (firstVertex != pointedAt) {
        PointAttributesAt(firstVertex);
        pointedAt = firstVertex;
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                     ByteOffset((listIndices + cmd.IdxOffset) * sizeof(ImDrawIdx)));
    }
    listVertices += static_cast<size_t>(list.VtxBuffer.Size);
    listIndices += static_cast<size_t>(list.IdxBuffer.Size);
  }
  // What the renderer's frame starts from, set rather than read back.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

}  // namespace engine
