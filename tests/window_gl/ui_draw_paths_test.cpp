// The widgets' draw lists drawn by the game's own GL code look as ImGui's GL3 backend draws the
// very same lists, on the screens with the most of them (menus, the settings panel over the
// menu, the store, the mission's HUD) with a foreground overlay on top; and the game's path asks
// GL nothing frame after frame, uploading the font atlas once until the fonts change.

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/render/gl.h"
#include "platform/engine/render/shaders.h"
#include "platform/engine/ui/widgets.h"
#include "tests/window_gl/gl_call_counter.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

// A ring and a line of text in the foreground list, as the window's own overlay draws them.
void TestOverlay(ImDrawList& list, ImFont* font) {
  list.AddCircleFilled({1100, 560}, 70, IM_COL32(20, 24, 30, 80), 32);
  list.AddCircle({1100, 560}, 70, IM_COL32(255, 255, 255, 110), 32, 3);
  list.AddText(font, 22, {10, 10}, IM_COL32(255, 255, 80, 255), "16.7 ms  42 draws");
}

// Clears the window to an opaque colour the widgets blend over.
void ClearBehindUi() {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.2f, 0.35f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The largest difference of any channel of any pixel.
int LargestChannelDifference(const engine::Pixels& a, const engine::Pixels& b) {
  int largest = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
  return largest;
}

class UiDrawPaths : public windowtest::WindowTest {
 protected:
  engine::Vec2 Screen() {
    return {static_cast<float>(window_->glWindow().width()), static_cast<float>(window_->glWindow().height())};
  }
};

struct ScreenCase {
  const char* scene;
  const char* press;  // a button pressed before the frame is drawn, or ""
};

TEST_F(UiDrawPaths, OurDrawingOfAFrameMatchesTheImGuiBackendsDrawingOfTheSameFrame) {
  const std::vector<ScreenCase> cases = {
      {"MainMenu", ""},
      {"MainMenu", "Canvas/SettingsButton"},
      {"gunstore", ""},
      {"LevelSelection", ""},
      {"ShootingAlly", ""},
  };
  UseProjectContent();
  Start("MainMenu");
  OpenWindow();
  const bool es = window_->glWindow().dialect() == engine::GlslDialect::Es300;
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core"));
  ImGui_ImplOpenGL3_NewFrame();  // the backend's program and its own copy of the atlas
  engine::UiPainter& painter = window_->painter();
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.press);
    Start(c.scene);
    Draw(3);
    if (*c.press) {
      Get<engine::Button>(c.press).Press();
      Draw(2);
    }
    const engine::Vec2 screen = Screen();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const ImDrawData& data = painter.BuildFrame(runtime(), screen, kFrameTime, TestOverlay);
    ASSERT_GT(data.TotalVtxCount, 0);

    ClearBehindUi();
    painter.Render(data);
    const engine::Pixels ours = engine::ReadFramebuffer(w, h);
    ClearBehindUi();
    ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(&data));
    const engine::Pixels theirs = engine::ReadFramebuffer(w, h);

    ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
    EXPECT_GT(windowtest::ShareUnlikeCorner(ours), 0.01) << "the widgets were not drawn";
    EXPECT_LE(LargestChannelDifference(ours, theirs), 1);
  }
  ImGui_ImplOpenGL3_Shutdown();
  // Without the backend's atlas the game's own is uploaded again and drawn.
  const engine::Pixels after = Draw(1);
  EXPECT_GT(windowtest::ShareUnlikeCorner(after), 0.01);
}

TEST_F(UiDrawPaths, FramesAfterTheFirstAskGlNothingAndUploadTheAtlasOnceUntilTheFontsChange) {
  UseProjectContent();
  Start("MainMenu");
  OpenWindow();
  Draw(2);
  engine::UiPainter& painter = window_->painter();
  const engine::Vec2 screen = Screen();
  EXPECT_EQ(painter.lists().atlasUploads(), 1);

  // The counter sees a query made through the GL header, so a zero below means none was made.
  windowtest::ResetGlCalls();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(windowtest::GlCalls().queries, 1);

  windowtest::ResetGlCalls();
  for (int frame = 0; frame < 5; ++frame) painter.Draw(runtime(), screen, kFrameTime, TestOverlay);
  EXPECT_EQ(windowtest::GlCalls().queries, 0);
  EXPECT_GE(windowtest::GlCalls().draws, 5) << "the painter's draws went past the counter";
  EXPECT_EQ(painter.lists().atlasUploads(), 1);

  // A font added between frames rebuilds the atlas: it goes up once more, and the next frame
  // still draws text.
  ImGui::GetIO().Fonts->AddFontDefault();
  Draw(2);
  EXPECT_EQ(painter.lists().atlasUploads(), 2);
  EXPECT_GT(windowtest::ShareUnlikeCorner(window_->lastFrame()), 0.01);
}

}  // namespace
