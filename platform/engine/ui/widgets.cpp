#include "platform/engine/ui/widgets.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/ui/settings_panel.h"

namespace engine {

UiRect::Rect UiRect::ScreenRect(const Vec2& screen) const {
  Rect parent{{0, 0}, screen};
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    if (auto* rect = t->object().GetComponent<UiRect>()) {
      parent = rect->ScreenRect(screen);
      break;
    }
  }
  // Reference pixels scale with the screen height, so the layout keeps its shape.
  const float scale = screen.y / 720.0f;
  const Vec2 span = parent.max - parent.min;
  // Anchors count from the bottom-left like the offsets; screen y grows downwards.
  const Vec2 lo{parent.min.x + span.x * anchorMin.x, parent.max.y - span.y * anchorMin.y};
  const Vec2 hi{parent.min.x + span.x * anchorMax.x, parent.max.y - span.y * anchorMax.y};
  const Vec2 extent{(hi.x - lo.x) + size.x * scale, (lo.y - hi.y) + size.y * scale};
  const Vec2 anchor{lo.x + (hi.x - lo.x) * pivot.x, lo.y - (lo.y - hi.y) * pivot.y};
  const Vec2 pivotPoint{anchor.x + anchoredPosition.x * scale, anchor.y - anchoredPosition.y * scale};
  Rect rect;
  rect.min = {pivotPoint.x - extent.x * pivot.x, pivotPoint.y - extent.y * (1 - pivot.y)};
  rect.max = {rect.min.x + extent.x, rect.min.y + extent.y};
  return rect;
}

void UiRect::Describe(Describer<UiRect>& d) {
  d.Field("anchorMin", &UiRect::anchorMin);
  d.Field("anchorMax", &UiRect::anchorMax);
  d.Field("pivot", &UiRect::pivot);
  d.Field("anchoredPosition", &UiRect::anchoredPosition);
  d.Field("size", &UiRect::size);
}

void Label::Describe(Describer<Label>& d) {
  d.Field("text", &Label::text);
  d.Field("color", &Label::color);
  d.Field("fontSize", &Label::fontSize, kNonNegative);
}

void Image::Describe(Describer<Image>& d) {
  d.Field("color", &Image::color);
  d.Field("fillAmount", &Image::fillAmount);
  d.Field("radial", &Image::radial);
  d.Field("outlineColor", &Image::outlineColor);
  d.Field("outlineWidth", &Image::outlineWidth, kNonNegative);
  d.Field("catchesPresses", &Image::catchesPresses);
}

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  // A handler may load a scene or hide this button; the bindings are copied first.
  std::vector<OperationBinding> bindings = onClick;
  for (const OperationBinding& binding : bindings) runtime().Invoke(binding);
  return true;
}

void Button::Describe(Describer<Button>& d) {
  d.Field("interactable", &Button::interactable);
  d.Field("onClick", &Button::onClick);
  d.Field("key", &Button::key);
}

bool DragSurface::Drag(const Vec2& delta) {
  if (!isActiveAndEnabled()) return false;
  lastDelta = delta;
  std::vector<OperationBinding> bindings = onDrag;
  for (const OperationBinding& binding : bindings) runtime().Invoke(binding);
  return true;
}

void DragSurface::Describe(Describer<DragSurface>& d) { d.Field("onDrag", &DragSurface::onDrag); }

void RegisterUiComponents() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<UiRect>("UiRect");
  registry.Register<Label>("Label");
  registry.Register<Image>("Image");
  registry.Register<Button>("Button");
  registry.Register<DragSurface>("DragSurface");
  registry.Register<SettingsPanel>("SettingsPanel");
}

namespace ui {

bool Press(Runtime& runtime, std::string_view path) {
  SceneObject* object = runtime.Find(path);
  Button* button = object ? object->GetComponent<Button>() : nullptr;
  return button && button->Press();
}

bool Drag(Runtime& runtime, std::string_view path, const Vec2& delta) {
  SceneObject* object = runtime.Find(path);
  DragSurface* surface = object ? object->GetComponent<DragSurface>() : nullptr;
  return surface && surface->Drag(delta);
}

std::string Text(Runtime& runtime, std::string_view path) {
  SceneObject* object = runtime.Find(path);
  Label* label = object ? object->GetComponent<Label>() : nullptr;
  return label ? label->text : std::string();
}

namespace {

// A surface a press lands on: a button, or anything with an image (a panel, a bar, an icon)
// unless the image lets presses through. Labels alone let presses through.
bool CatchesPresses(const SceneObject& object) {
  if (object.GetComponent<Button>() != nullptr) return true;
  const Image* image = object.GetComponent<Image>();
  return image != nullptr && image->catchesPresses;
}

// The button a press on this surface is meant for: its own, or the nearest one above it (an icon
// or a lock drawn inside a button belongs to that button).
Button* OwningButton(SceneObject& surface) {
  for (Transform* t = &surface.transform(); t; t = t->parent()) {
    if (auto* button = t->object().GetComponent<Button>()) return button;
  }
  return nullptr;
}

}  // namespace

Button* ButtonAt(Runtime& runtime, const Vec2& point, const Vec2& screen) {
  // Later widgets in scene order draw on top, so the last surface hit is the one pressed; a panel
  // over a button takes the press itself.
  SceneObject* top = nullptr;
  for (UiRect* rect : runtime.FindObjectsOfType<UiRect>()) {
    if (!rect->isActiveAndEnabled() || !CatchesPresses(rect->object())) continue;
    if (rect->ScreenRect(screen).Contains(point)) top = &rect->object();
  }
  Button* button = top ? OwningButton(*top) : nullptr;
  if (!button || !button->interactable || !button->isActiveAndEnabled()) return nullptr;
  return button;
}

DragSurface* DragSurfaceAt(Runtime& runtime, const Vec2& point, const Vec2& screen) {
  SceneObject* top = nullptr;
  for (UiRect* rect : runtime.FindObjectsOfType<UiRect>()) {
    if (!rect->isActiveAndEnabled()) continue;
    if (!CatchesPresses(rect->object()) && rect->object().GetComponent<DragSurface>() == nullptr) continue;
    if (rect->ScreenRect(screen).Contains(point)) top = &rect->object();
  }
  DragSurface* surface = top ? top->GetComponent<DragSurface>() : nullptr;
  return surface && surface->isActiveAndEnabled() ? surface : nullptr;
}

Button* ButtonForKey(Runtime& runtime, std::string_view keyName, const Vec2& screen) {
  auto sameName = [&](const std::string& key) {
    return !key.empty() && key.size() == keyName.size() &&
           std::equal(key.begin(), key.end(), keyName.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (Button* button : runtime.FindObjectsOfType<Button>()) {
    if (!sameName(button->key) || !button->isActiveAndEnabled()) continue;
    const UiRect* rect = button->object().GetComponent<UiRect>();
    if (!rect) continue;
    const UiRect::Rect r = rect->ScreenRect(screen);
    if (ButtonAt(runtime, (r.min + r.max) * 0.5f, screen) == button) return button;
  }
  return nullptr;
}

}  // namespace ui
}  // namespace engine
