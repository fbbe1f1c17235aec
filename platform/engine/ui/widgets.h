#pragma once
// The user-interface widgets of a scene. A panel is just an object whose activation shows it.
// Widgets are plain components: the renderer draws them, and tests, the bot and the input layer
// drive them through the same calls (Press, Drag) a player's touch ends in.

#include <string>
#include <vector>

#include "platform/engine/core/field_codec.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {

// Where a widget sits on the screen: anchors are fractions of the parent's rectangle, the size
// and offset are in reference pixels of a 1280 x 720 canvas scaled to the window.
class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // offset of the pivot from the anchor point, y up
  Vec2 size{160, 40};           // added to the anchors' span

  struct Rect {
    Vec2 min{0, 0};  // top-left in screen pixels, y down
    Vec2 max{0, 0};
    bool Contains(const Vec2& point) const {
      return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
  };
  // The rectangle on a screen of `screen` pixels, through the parents' rectangles.
  Rect ScreenRect(const Vec2& screen) const;

  static void Describe(Describer<UiRect>& d);
};

class Label : public Component {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 24;
  static void Describe(Describer<Label>& d);
};

// One line of a drawn image: from and to in the image's rectangle, -1..1 on each axis from the
// centre (y up); a line whose ends meet is a round dot. Its colour is tinted by the image's.
struct ImageStroke {
  Vec2 from{0, 0};
  Vec2 to{0, 0};
  float width = 2;  // reference pixels
  Color color{1, 1, 1, 1};
};

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  // 0..1: how much of the image shows, filled from the left (bars) or round (radial).
  float fillAmount = 1;
  bool radial = false;
  // When there are strokes the image is drawn as those lines instead of a filled rectangle
  // (ticks, marks, a map's outlines); each gets a dark edge `outlineWidth` pixels wide first,
  // so it reads on any background. Set by the components that draw with them, not saved.
  std::vector<ImageStroke> strokes;
  Color outlineColor{0, 0, 0, 0.8f};
  float outlineWidth = 0;  // reference pixels; 0: no edge
  // False for what is only shown over the view (a crosshair, a flash, a map): presses go through
  // it to whatever lies below. Default true.
  bool catchesPresses = true;
  static void Describe(Describer<Image>& d);
};

// A button calls every bound operation, in order, when pressed while interactable.
class Button : public Component {
 public:
  bool interactable = true;
  std::vector<OperationBinding> onClick;
  // The keyboard key that presses it too, by its key name ("H"); empty: none. The scene shows
  // the key on the button's label.
  std::string key;
  // False (and nothing called) when the button is not interactable or not active and enabled.
  bool Press();
  static void Describe(Describer<Button>& d);
};

// A surface that reports drags to its bound operations. The drag's delta is in pixels and is
// also what the "Mouse X" axis of the touch layer reads for that frame.
class DragSurface : public Component {
 public:
  std::vector<OperationBinding> onDrag;
  Vec2 lastDelta{0, 0};
  bool Drag(const Vec2& delta);
  static void Describe(Describer<DragSurface>& d);
};

void RegisterUiComponents();

// Drives the UI by object path, as a player's touch would. Each returns false when there is no
// active widget of that kind at the path.
namespace ui {
bool Press(Runtime& runtime, std::string_view path);
bool Drag(Runtime& runtime, std::string_view path, const Vec2& delta);
// The text of the label at the path, or empty when there is none.
std::string Text(Runtime& runtime, std::string_view path);
// The button a press at the point (screen pixels) reaches: the topmost active surface there (a
// button or anything with an image, such as a panel) takes the press, and it reaches the button
// of that surface or of its nearest parent with one, if that button is interactable. A press on
// a panel's empty area, or on a button that is not interactable, stops there: null.
Button* ButtonAt(Runtime& runtime, const Vec2& point, const Vec2& screen);
// The drag surface a press at the point grabs: the topmost active surface there that takes
// presses (as for ButtonAt) or drags, when it is a drag surface. A button or panel drawn over it
// keeps the press: null.
DragSurface* DragSurfaceAt(Runtime& runtime, const Vec2& point, const Vec2& screen);
// The button the key (by key name, any case) presses: one whose `key` it is and that a press at
// its own centre would reach, so a panel over it, or its being hidden, keeps the key from it.
Button* ButtonForKey(Runtime& runtime, std::string_view keyName, const Vec2& screen);
}  // namespace ui

}  // namespace engine
