#include "platform/engine/ui/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/ui/widgets.h"

namespace engine {
namespace {

constexpr float kFontAtlasPixels = 48;  // big enough that large labels stay sharp
constexpr float kPi = 3.14159265f;

ImU32 ToImColor(const Color& c, float alphaScale = 1) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale));
}

Color Tinted(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void DrawStroke(ImDrawList& list, const ImVec2& from, const ImVec2& to, float width, ImU32 color) {
  if (from.x == to.x && from.y == to.y) {
    list.AddCircleFilled(from, width / 2, color, 12);
  } else {
    list.AddLine(from, to, color, width);
  }
}

void DrawStrokes(ImDrawList& list, const Image& image, const UiRect::Rect& r, float scale) {
  const ImVec2 centre{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
  const ImVec2 half{(r.max.x - r.min.x) / 2, (r.max.y - r.min.y) / 2};
  auto at = [&](const Vec2& p) { return ImVec2{centre.x + p.x * half.x, centre.y - p.y * half.y}; };
  // Every edge first, so one stroke's edge never covers a crossing stroke.
  if (image.outlineWidth > 0) {
    for (const ImageStroke& stroke : image.strokes) {
      const Color edge = Tinted(image.outlineColor, {1, 1, 1, stroke.color.a * image.color.a});
      DrawStroke(list, at(stroke.from), at(stroke.to), (stroke.width + 2 * image.outlineWidth) * scale,
                 ToImColor(edge));
    }
  }
  for (const ImageStroke& stroke : image.strokes) {
    DrawStroke(list, at(stroke.from), at(stroke.to), stroke.width * scale, ToImColor(Tinted(stroke.color, image.color)));
  }
}

void DrawImage(ImDrawList& list, const Image& image, const UiRect::Rect& r, float scale) {
  if (!image.strokes.empty()) {
    DrawStrokes(list, image, r, scale);
    return;
  }
  const float fill = Clamp01(image.fillAmount);
  if (fill <= 0) return;
  if (!image.radial) {
    list.AddRectFilled({r.min.x, r.min.y}, {r.min.x + (r.max.x - r.min.x) * fill, r.max.y}, ToImColor(image.color));
    return;
  }
  // Radial fill: a pie from twelve o'clock, clockwise.
  const ImVec2 centre{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
  const float radius = std::min(r.max.x - r.min.x, r.max.y - r.min.y) / 2;
  const float start = -kPi / 2;
  list.PathLineTo(centre);
  list.PathArcTo(centre, radius, start, start + 2 * kPi * fill, 32);
  list.PathFillConvex(ToImColor(image.color));
}

void DrawButton(ImDrawList& list, const Button& button, const UiRect::Rect& r, float scale) {
  const float rounding = 10 * scale;
  // A button without an image of its own gets a plate; either way it gets an outline, dimmed
  // when it cannot be pressed.
  const bool hasImage = button.GetComponent<Image>() != nullptr;
  const float alpha = button.interactable ? 1.0f : 0.4f;
  if (!hasImage) list.AddRectFilled({r.min.x, r.min.y}, {r.max.x, r.max.y}, ToImColor({0.12f, 0.14f, 0.18f, 0.85f}, alpha), rounding);
  list.AddRect({r.min.x, r.min.y}, {r.max.x, r.max.y}, ToImColor({1, 1, 1, 0.9f}, alpha), rounding, 0, 2 * scale);
}

}  // namespace

// Tries the places in order. The error code overload keeps a place that cannot be examined from
// throwing; it counts as absent and the search goes on.
std::filesystem::path FindUiFont() {
  const char* places[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                          "/usr/local/share/fonts/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"};
  for (const char* place : places) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(place, ec)) return place;
  }
  return {};
}

void DrawCentredText(ImDrawList& list, ImFont* font, float pixels, const Vec2& min, const Vec2& max, uint32_t color,
                     const char* text) {
  if (!font) font = ImGui::GetFont();
  // The huge width limit and the wrap width of 0 measure the text as unwrapped lines, uncut.
  const ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0, text);
  // Text larger than the rectangle sticks out equally on both sides: 140 pixels of text between x
  // 100 and 200 start at x 80.
  const ImVec2 at{(min.x + max.x - size.x) / 2, (min.y + max.y - size.y) / 2};
  list.AddText(font, pixels, at, color, text);
}

UiPainter::~UiPainter() {
  lists_.reset();
  ImGui::DestroyContext();
}

std::unique_ptr<UiPainter> UiPainter::Create(GlslDialect dialect, const std::filesystem::path& fontFile, Log& log,
                                             std::string& error) {
  IMGUI_CHECKVERSION();
  std::unique_ptr<UiPainter> painter(new UiPainter());
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the widgets' layout comes from the scene, nothing to remember
  io.LogFilename = nullptr;
  if (!fontFile.empty()) painter->font_ = io.Fonts->AddFontFromFileTTF(fontFile.string().c_str(), kFontAtlasPixels);
  if (!painter->font_) {
    log.Warning("UI font " + (fontFile.empty() ? std::string("DejaVuSans.ttf") : fontFile.string()) +
                " not found; using the built-in font");
    painter->font_ = io.Fonts->AddFontDefault();
  }
  painter->lists_ = DrawListRenderer::Create(dialect, error);
  if (!painter->lists_) return nullptr;  // the destructor ends the ImGui context
  return painter;
}

void UiPainter::Draw(Runtime& runtime, const Vec2& screen, float deltaSeconds, const Overlay& overlay) {
  Render(BuildFrame(runtime, screen, deltaSeconds, overlay));
}

const ImDrawData& UiPainter::BuildFrame(Runtime& runtime, const Vec2& screen, float deltaSeconds, const Overlay& overlay) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {screen.x, screen.y};
  io.DeltaTime = deltaSeconds > 0 ? deltaSeconds : 1.0f / 60.0f;
  lists_->PrepareFontAtlas();
  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const float scale = screen.y / 720.0f;
  for (UiRect* rect : runtime.FindObjectsOfType<UiRect>()) {
    if (!rect->isActiveAndEnabled()) continue;
    const UiRect::Rect r = rect->ScreenRect(screen);
    if (auto* image = rect->GetComponent<Image>(); image && image->isActiveAndEnabled()) DrawImage(list, *image, r, scale);
    if (auto* button = rect->GetComponent<Button>(); button && button->isActiveAndEnabled()) DrawButton(list, *button, r, scale);
    if (auto* label = rect->GetComponent<Label>(); label && label->isActiveAndEnabled() && !label->text.empty()) {
      DrawCentredText(list, font_, label->fontSize * scale, r.min, r.max, ToImColor(label->color), label->text.c_str());
    }
  }
  if (overlay) overlay(*ImGui::GetForegroundDrawList(), font_);
  ImGui::Render();
  return *ImGui::GetDrawData();
}

}  // namespace engine
