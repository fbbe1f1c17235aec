// Every one of the fifteen places drawn in one window of 640 x 360: from its spawn marker towards
// its soldiers, each picture is neither blank nor flat, and the ground in the lower part of it is
// not one colour (light, shade, fog and the place's surface show through).
//
// The layouts are switched here as the mission start does, one at a time, so one scene load and
// one window serve all fifteen. Set SF_PLACE_PICTURES to a folder to keep the pictures.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/level_table.h"
#include "game/saved_keys.h"
#include "platform/engine/render/gl_window.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/screenshot.h"
#include "tests/support/game_fixture.h"
#include "tests/window_gl/pixels.h"

namespace {

using windowtest::ColourDistance;

class PlaceLooks : public testsupport::GameTest {
 protected:
  void TearDown() override {
    renderer_.reset();
    window_.reset();
    GameTest::TearDown();
  }

  void OpenSmallWindow() {
    engine::WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.vsync = false;
    std::string error;
    window_ = engine::GlWindow::Open(options, error);
    ASSERT_NE(window_, nullptr) << error;
    renderer_ = engine::Renderer::Create(window_->dialect(), error);
    ASSERT_NE(renderer_, nullptr) << error;
  }

  // Only the layout at `index` switched on.
  void ShowLayout(size_t index) {
    const auto& layouts = Object("Levels").transform().children();
    for (size_t i = 0; i < layouts.size(); ++i) layouts[i]->object().SetActive(i == index);
  }

  engine::Pixels DrawFrom(const engine::Vec3& eye, const engine::Vec3& target) {
    engine::Transform& camera = runtime().MainCameraObject()->transform();
    camera.SetPosition(eye);
    camera.LookAt(target);
    const int w = window_->width(), h = window_->height();
    engine::Pixels frame;
    // Twice: the first frame draws the sun's map for the new place.
    for (int i = 0; i < 2; ++i) {
      const engine::SceneView view = engine::GatherSceneView(runtime(), static_cast<float>(w) / static_cast<float>(h));
      renderer_->Draw(view, w, h, engine::RenderOptions{});
      frame = engine::ReadFramebuffer(w, h);
      window_->Swap();
    }
    return frame;
  }

  std::unique_ptr<engine::GlWindow> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

// The share of pixels in the frame's lowest fifth (ground, seen from eye height) that differ
// clearly from that band's middle pixel.
double GroundVariety(const engine::Pixels& frame) {
  const auto middle = frame.At(frame.width / 2, frame.height * 9 / 10);
  size_t unlike = 0, seen = 0;
  for (int y = frame.height * 4 / 5; y < frame.height; y += 2) {
    for (int x = 0; x < frame.width; x += 2) {
      unlike += ColourDistance(frame.At(x, y), middle) > 18;
      ++seen;
    }
  }
  return static_cast<double>(unlike) / static_cast<double>(seen);
}

TEST_F(PlaceLooks, EveryPlaceDrawsAPictureOfItsOwnWithAGroundOfMoreThanOneColour) {
  UseProjectContent();
  runtime().keys().SetInt(game::keys::kLevel, 0);
  Start("ShootingAlly");
  RunFrames(2);
  OpenSmallWindow();
  const char* keep = std::getenv("SF_PLACE_PICTURES");
  std::vector<engine::Pixels> pictures;
  for (const game::LevelRow& row : game::kLevelTable) {
    SCOPED_TRACE("layout " + std::to_string(row.layout));
    ShowLayout(static_cast<size_t>(row.layout));
    char spawnPath[32];
    std::snprintf(spawnPath, sizeof spawnPath, "Spawnpoints/Spawn%02d", row.layout);
    const engine::Vec3 spawn = Object(spawnPath).transform().position();
    // Eye height, a little down towards the far side where the soldiers stand.
    const engine::Pixels frame = DrawFrom(spawn + engine::Vec3(0, 1.7f, 0), spawn + engine::Vec3(0, -2.0f, 30));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    EXPECT_FALSE(windowtest::AllBlack(frame));
    EXPECT_GT(windowtest::ShareUnlikeCorner(frame), 0.10) << "a flat picture";
    EXPECT_GT(GroundVariety(frame), 0.05) << "the ground is one colour";
    if (keep) {
      std::string error;
      const auto file = std::filesystem::path(keep) / ("place" + std::to_string(row.layout) + ".png");
      EXPECT_TRUE(engine::WritePng(file, frame, error)) << error;
    }
    pictures.push_back(frame);
  }
  // Each place looks like itself: no two pictures nearly the same at the top (the sky).
  auto skyOf = [](const engine::Pixels& frame) { return frame.At(frame.width / 2, 4); };
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_GT(ColourDistance(skyOf(pictures[a]), skyOf(pictures[b])), 6) << "layouts " << a << " and " << b;
    }
  }
}

}  // namespace
