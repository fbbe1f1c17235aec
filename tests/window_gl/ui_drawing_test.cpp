// The widgets as drawn: an image filled halfway shows its colour on its left half only, a
// label's text is drawn in its colour inside its rectangle, and a button that cannot be pressed
// is drawn dimmer than one that can.

#include <algorithm>
#include <string>

#include "platform/engine/ui/widgets.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

// A dark scene (camera, nothing lit) with a canvas; widgets in reference pixels of 1280 x 720.
constexpr char kScene[] = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "background": [0, 0, 0, 1]}]},
  {"name": "Canvas", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
   "children": [
    {"name": "Bar", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.8], "anchorMax": [0.5, 0.8], "size": [400, 40]},
      {"type": "Image", "color": [0, 1, 0, 1], "fillAmount": 0.5}]},
    {"name": "Caption", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [600, 100]},
      {"type": "Label", "text": "WWWWWW", "fontSize": 80, "color": [1, 0, 0, 1]}]},
    {"name": "On", "components": [
      {"type": "UiRect", "anchorMin": [0.25, 0.2], "anchorMax": [0.25, 0.2], "size": [200, 80]},
      {"type": "Button"}]},
    {"name": "Off", "components": [
      {"type": "UiRect", "anchorMin": [0.75, 0.2], "anchorMax": [0.75, 0.2], "size": [200, 80]},
      {"type": "Button", "interactable": false}]}]}]})";

class UiDrawing : public windowtest::WindowTest {};

TEST_F(UiDrawing, FillLabelColourAndTheInteractableLookShow) {
  WriteScene("Widgets", kScene);
  Start("Widgets");
  OpenWindow();
  const engine::Pixels& frame = Draw(2);
  const engine::Vec2 screen{static_cast<float>(frame.width), static_cast<float>(frame.height)};
  auto rectOf = [&](const char* path) { return Get<engine::UiRect>(path).ScreenRect(screen); };
  auto at = [&](float x, float y) { return frame.At(static_cast<int>(x), static_cast<int>(y)); };

  const auto bar = rectOf("Canvas/Bar");
  const float barY = (bar.min.y + bar.max.y) / 2;
  const float barW = bar.max.x - bar.min.x;
  EXPECT_GT(at(bar.min.x + 0.25f * barW, barY)[1], 200) << "filled half";
  EXPECT_LT(at(bar.min.x + 0.75f * barW, barY)[1], 30) << "empty half";

  // Some pixels of the caption are red text; none outside its rectangle.
  const auto caption = rectOf("Canvas/Caption");
  int red = 0;
  for (int y = static_cast<int>(caption.min.y); y < static_cast<int>(caption.max.y); ++y) {
    for (int x = static_cast<int>(caption.min.x); x < static_cast<int>(caption.max.x); ++x) {
      const auto p = frame.At(x, y);
      red += p[0] > 150 && p[1] < 60 && p[2] < 60;
    }
  }
  EXPECT_GT(red, 500);
  EXPECT_LT(at(caption.min.x - 5, (caption.min.y + caption.max.y) / 2)[0], 30);

  // Both buttons get a plate and an outline; the one that cannot be pressed is dimmer.
  auto outline = [&](const char* path) {
    const auto r = rectOf(path);
    int brightest = 0;
    for (int dy = -3; dy <= 3; ++dy) brightest = std::max(brightest, windowtest::Brightness(at((r.min.x + r.max.x) / 2, r.min.y + static_cast<float>(dy))));
    return brightest;
  };
  EXPECT_GT(outline("Canvas/On"), 500);
  EXPECT_LT(outline("Canvas/Off"), outline("Canvas/On") - 200);
}

}  // namespace
