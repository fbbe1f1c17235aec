// Every scene of the build renders in the window: a few frames of each, and the last is neither
// blank nor one flat colour.

#include <filesystem>
#include <set>
#include <string>

#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

class EveryScene : public windowtest::WindowTest {};

TEST_F(EveryScene, RendersSomethingThatIsNotFlat) {
  std::set<std::string> scenes;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::ProjectContentDir() / "scenes")) {
    if (entry.path().extension() == ".json") scenes.insert(entry.path().stem().string());
  }
  ASSERT_GE(scenes.size(), 2u);
  UseProjectContent();
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    Restart();
    Start(scene);
    OpenWindow();
    const engine::Pixels& frame = Draw(5);
    ASSERT_EQ(frame.width, window_->glWindow().width());
    EXPECT_FALSE(windowtest::AllBlack(frame));
    EXPECT_GT(windowtest::ShareUnlikeCorner(frame), 0.05);
    window_.reset();
  }
}

}  // namespace
