#pragma once
// ImGui's draw data drawn with the game's own GL: one program, one vertex array with its vertex
// and index buffers, the font atlas as a texture uploaded once (and again when the atlas is
// rebuilt), a scissor rectangle per command. It asks GL nothing while it draws: on WebGL a state
// query can wait for the GPU to finish the frame so far. It sets the state it needs and leaves
// the state the renderer starts its frames from, as known values (see Render).

#include <cstddef>
#include <memory>
#include <string>

#include "platform/engine/render/gl.h"
#include "platform/engine/render/shaders.h"

struct ImDrawData;
struct ImDrawList;

namespace engine {

class DrawListRenderer {
 public:
  ~DrawListRenderer();
  DrawListRenderer(const DrawListRenderer&) = delete;
  DrawListRenderer& operator=(const DrawListRenderer&) = delete;
  // Needs a current GL context and a current ImGui context (whose backend flags it sets). Null
  // with the GL log in `error` when the program does not build.
  static std::unique_ptr<DrawListRenderer> Create(GlslDialect dialect, std::string& error);

  // Uploads the current ImGui context's font atlas when it is not on the GPU yet or was rebuilt
  // since, and points the atlas's texture id at it. Before ImGui::NewFrame.
  void PrepareFontAtlas();
  // Draws every list of `data` onto the bound framebuffer, blended, scissored per command.
  // Afterwards: blending and the scissor test off, depth test on (the 3D view's state), culling
  // off, program, vertex array and 2D texture of unit 0 unbound, the viewport the whole drawable.
  void Render(const ImDrawData& data);
  // Times the atlas went to the GPU; one unless the fonts changed.
  int atlasUploads() const { return atlasUploads_; }

 private:
  DrawListRenderer() = default;
  void SetUpState(const ImDrawData& data, int framebufferWidth, int framebufferHeight);
  void PointAttributesAt(size_t firstVertex);
  void UploadLists(const ImDrawData& data);

  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_ = 0;
  GLint projection_ = -1;
  int atlasUploads_ = 0;
};

}  // namespace engine
