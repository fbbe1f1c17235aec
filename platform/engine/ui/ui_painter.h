#pragma once
// Draws a scene's widgets with Dear ImGui's draw lists over the 3D view: images (with their fill),
// buttons (dimmed when not interactable), labels in their colours, in scene order so later
// widgets lie on top. Where each widget goes is the widgets' own UiRect layout, the same one
// the hit test uses, so what a player sees is what a press hits. The lists are drawn by the
// game's own GL code (DrawListRenderer), which reads no GL state back.

#include <filesystem>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/ui/draw_list_renderer.h"

struct ImDrawData;
struct ImDrawList;
struct ImFont;

namespace engine {

// The first of the usual places of the DejaVu Sans font that exists, or empty.
std::filesystem::path FindUiFont();

class UiPainter {
 public:
  ~UiPainter();
  // Needs a current GL context of `dialect`. Without the font file the built-in font is used
  // and `log` says so once. Null with the reason in `error` when the GL program does not build.
  static std::unique_ptr<UiPainter> Create(GlslDialect dialect, const std::filesystem::path& fontFile, Log& log,
                                           std::string& error);

  using Overlay = std::function<void(ImDrawList&, ImFont*)>;
  // Draws the active widgets of the runtime's scenes, then `overlay` (touch controls, counters)
  // on top, into a screen of `screen` pixels.
  void Draw(Runtime& runtime, const Vec2& screen, float deltaSeconds, const Overlay& overlay = {});
  // The two halves of Draw: this frame's draw lists, built and not drawn (valid until the next
  // frame is built), and their drawing.
  const ImDrawData& BuildFrame(Runtime& runtime, const Vec2& screen, float deltaSeconds, const Overlay& overlay = {});
  void Render(const ImDrawData& data) { lists_->Render(data); }
  const DrawListRenderer& lists() const { return *lists_; }

 private:
  UiPainter() = default;
  ImFont* font_ = nullptr;
  std::unique_ptr<DrawListRenderer> lists_;
};

// Text through the painter's font at `pixels` high, centred in the rectangle.
void DrawCentredText(ImDrawList& list, ImFont* font, float pixels, const Vec2& min, const Vec2& max, uint32_t color,
                     const char* text);

}  // namespace engine
