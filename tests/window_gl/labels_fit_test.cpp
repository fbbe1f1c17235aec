// No label overflows its button: in every scene, each label inside a button (shown or not yet
// shown, such as a panel's) measured in the font the window draws with fits the button's width
// and height at 16:9 and at 19.5:9.

#include <imgui.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/engine/ui/widgets.h"
#include "tests/window_gl/window_fixture.h"

namespace {

class LabelsFit : public windowtest::WindowTest {};

void Walk(engine::SceneObject& object, const std::function<void(engine::SceneObject&)>& visit) {
  visit(object);
  for (engine::Transform* child : object.transform().children()) Walk(child->object(), visit);
}

TEST_F(LabelsFit, EveryLabelInAButtonFitsItInEveryScene) {
  std::set<std::string> scenes;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::ProjectContentDir() / "scenes")) {
    if (entry.path().extension() == ".json") scenes.insert(entry.path().stem().string());
  }
  UseProjectContent();
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    Restart();
    Start(scene);
    OpenWindow();
    Draw(2);  // labels rebuilt every frame have their text
    ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    ASSERT_NE(font, nullptr);
    for (const engine::Vec2 screen : {engine::Vec2{1280, 720}, engine::Vec2{1560, 720}}) {
      const float scale = screen.y / 720;
      for (engine::SceneObject* root : runtime().activeScene()->roots) {
        Walk(*root, [&](engine::SceneObject& object) {
          const auto* button = object.GetComponent<engine::Button>();
          const auto* buttonRect = object.GetComponent<engine::UiRect>();
          if (!button || !buttonRect) return;
          const engine::UiRect::Rect box = buttonRect->ScreenRect(screen);
          Walk(object, [&](engine::SceneObject& inner) {
            const auto* label = inner.GetComponent<engine::Label>();
            if (!label || label->text.empty()) return;
            const ImVec2 size = font->CalcTextSizeA(label->fontSize * scale, 1e9f, 0, label->text.c_str());
            EXPECT_LE(size.x, box.max.x - box.min.x - 4) << inner.path() << " \"" << label->text << "\" is wider than its button";
            EXPECT_LE(size.y, box.max.y - box.min.y) << inner.path() << " \"" << label->text << "\" is taller than its button";
          });
        });
      }
    }
    window_.reset();
  }
}

}  // namespace
