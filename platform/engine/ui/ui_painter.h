#pragma once
// Draws a scene's widgets with Dear ImGui's draw lists over the 3D view: images (with their fill),
// buttons (dimmed when not interactable), labels in their colours, in scene order so later
// widgets lie on top. Where each widget goes is the widgets' own UiRect layout, the same one
// the hit test uses, so what a player sees is what a press hits.

#include <filesystem>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

struct ImDrawList;
struct ImFont;

namespace engine {

// The first of the usual places of the DejaVu Sans font that exists, or empty.
std::filesystem::path FindUiFont();

class UiPainter {
 public:
  ~UiPainter();
  // Needs a current GL context. `glslVersion` is the line ImGui's GL backend puts on its
  // shaders ("#version 330 core" or "#version 300 es"). Without the font file the built-in font
  // is used and `log` says so once.
  static std::unique_ptr<UiPainter> Create(const char* glslVersion, const std::filesystem::path& fontFile, Log& log);

  // Draws the active widgets of the runtime's scenes, then `overlay` (touch controls, counters)
  // on top, into a screen of `screen` pixels.
  void Draw(Runtime& runtime, const Vec2& screen, float deltaSeconds,
            const std::function<void(ImDrawList&, ImFont*)>& overlay = {});

 private:
  UiPainter() = default;
  ImFont* font_ = nullptr;
};

// Text through the painter's font at `pixels` high, centred in the rectangle.
void DrawCentredText(ImDrawList& list, ImFont* font, float pixels, const Vec2& min, const Vec2& max, uint32_t color,
                     const char* text);

}  // namespace engine
