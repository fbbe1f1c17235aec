/*
 * Builds the panels and the pop-up as object trees: a root with a background image and a behaviour
 * component, and labels as children. ShowPanel and ShowPopup first make sure the component kinds
 * are registered, then destroy a root of the same name, then build the new one through Place and
 * AddLabel. A panel stays until its button calls Close, while a pop-up counts itself down.
 */
#include "platform/social/social_panels.h"

#include "platform/engine/ui/widgets.h"
#include "platform/social/social_platform.h"

namespace social {
namespace {

// Equal anchors pin the rectangle to one point of its parent with the given size. Anchors of {0,0}
// and {1,1} with zero size make it fill the parent, as the panel root does.
engine::UiRect& Place(engine::SceneObject& object, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                      engine::Vec2 size, engine::Vec2 position = {0, 0}) {
  auto* rect = object.AddComponent<engine::UiRect>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->size = size;
  rect->anchoredPosition = position;
  return *rect;
}

// The box is 1.6 times the font size high, so a row at size 28 takes 44.8 units and fits the
// 56-unit row step in ShowPanel.
engine::SceneObject& AddLabel(engine::Runtime& runtime, engine::SceneObject& parent, std::string name,
                              const std::string& text, engine::Vec2 position, float fontSize) {
  engine::SceneObject& object = *runtime.CreateObject(std::move(name), &parent.transform());
  Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, fontSize * 1.6f}, position);
  auto* label = object.AddComponent<engine::Label>();
  label->text = text;
  label->fontSize = fontSize;
  return object;
}

// The registry may not have met the kinds yet when a test builds a panel on a bare runtime.
void EnsureRegistered() {
  auto& registry = engine::TypeRegistry::Instance();
  // One lookup is enough, because RegisterSocialComponents registers the panel and the pop-up
  // together.
  if (!registry.Find(kPopup)) RegisterSocialComponents();
}

void CloseExisting(engine::Runtime& runtime, std::string_view name) {
  if (engine::SceneObject* existing = runtime.Find(name)) runtime.Destroy(*existing);
}

}  // namespace

void SocialPanel::Close() { runtime().Destroy(object()); }

// The close button finds this operation by its name, so the text must match the one bound in
// ShowPanel.
void SocialPanel::Describe(engine::Describer<SocialPanel>& d) { d.Operation("Close", &SocialPanel::Close); }

void SocialPopup::OnUpdate() {
  // At 0.5 s a frame, the default 3 seconds reach 0 on the sixth update, which removes the pop-up.
  seconds -= runtime().clock().unscaledDeltaTime();
  if (seconds <= 0) runtime().Destroy(object());
}

void SocialPopup::Describe(engine::Describer<SocialPopup>& d) { d.Field("seconds", &SocialPopup::seconds); }

engine::SceneObject& ShowPanel(engine::Runtime& runtime, std::string_view name, std::string_view title,
                               const std::vector<std::string>& rows) {
  EnsureRegistered();
  CloseExisting(runtime, name);
  engine::SceneObject& root = *runtime.CreateObject(std::string(name));
  Place(root, {0, 0}, {1, 1}, {0, 0});
  root.AddComponent<engine::Image>()->color = {0.05f, 0.08f, 0.12f, 0.94f};
  root.AddComponent<SocialPanel>();

  AddLabel(runtime, root, "Title", std::string(title), {0, 280}, 40);
  float y = 180;
  // Rows step down from 180: the first three sit at 180, 124 and 68. An empty list leaves just the
  // title and the button.
  for (size_t i = 0; i < rows.size(); ++i, y -= 56) {
    AddLabel(runtime, root, "Row" + std::to_string(i), rows[i], {0, y}, 28);
  }

  engine::SceneObject& close = *runtime.CreateObject("CloseButton", &root.transform());
  Place(close, {1, 1}, {1, 1}, {72, 72}, {-60, -60});
  close.AddComponent<engine::Image>()->color = {0.6f, 0.15f, 0.15f, 1};
  auto* button = close.AddComponent<engine::Button>();
  // Bound by target object, component name and operation name. The names must match the
  // registration and Describe, and the target is the root, because the button's own object has no
  // SocialPanel.
  button->onClick.push_back(engine::OperationBinding{&root, "SocialPanel", "Close", 0});
  AddLabel(runtime, close, "Text", "X", {0, 0}, 32);
  return root;
}

engine::SceneObject& ShowPopup(engine::Runtime& runtime, std::string_view text, bool atBottom) {
  EnsureRegistered();
  CloseExisting(runtime, kPopup);
  engine::SceneObject& root = *runtime.CreateObject(kPopup);
  // A fraction of the parent's height, measured from the bottom; used for both anchors, it keeps
  // the pop-up a fixed size at any resolution.
  const float y = atBottom ? 0.1f : 0.9f;
  Place(root, {0.5f, y}, {0.5f, y}, {560, 64});
  root.AddComponent<engine::Image>()->color = {0.1f, 0.1f, 0.1f, 0.9f};
  root.AddComponent<SocialPopup>();
  AddLabel(runtime, root, "Text", std::string(text), {0, 0}, 26);
  return root;
}

}  // namespace social
