// Every one of the fifteen places drawn in one window of 640 x 360: from its spawn marker towards
// its soldiers, each picture is neither blank nor flat, and its ground is not one colour (its
// track and patches, shade and the place's surface show through).
//
// The layouts are switched here as the mission start does, one at a time, so one scene load and
// one window serve all fifteen. Set SF_PLACE_PICTURES to a folder to keep the pictures.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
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

  engine::Pixels DrawFrom(const engine::Vec3& eye, const engine::Vec3& target, engine::SceneView& drawn) {
    engine::Transform& camera = runtime().MainCameraObject()->transform();
    camera.SetPosition(eye);
    camera.LookAt(target);
    const int w = window_->width(), h = window_->height();
    engine::Pixels frame;
    // Twice: the first frame draws the sun's map for the new place.
    for (int i = 0; i < 2; ++i) {
      drawn = engine::GatherSceneView(runtime(), static_cast<float>(w) / static_cast<float>(h));
      renderer_->Draw(drawn, w, h, engine::RenderOptions{});
      frame = engine::ReadFramebuffer(w, h);
      window_->Swap();
    }
    return frame;
  }

  std::unique_ptr<engine::GlWindow> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

// The share of ground points, on a grid from 3 to 40 m ahead of the eye, whose pixels differ
// clearly from the median of them all: 0 for a floor of one colour.
double GroundVariety(const engine::Pixels& frame, const engine::SceneView& view, const engine::Vec3& eye) {
  std::vector<std::array<uint8_t, 4>> seen;
  for (float ahead = 3; ahead <= 40; ahead += 0.5f) {
    for (float across = -12; across <= 12; across += 0.5f) {
      const glm::vec4 clip = view.viewProjection * glm::vec4(eye.x + across, 0.03f, eye.z + ahead, 1);
      if (clip.w <= 0) continue;
      const float px = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(frame.width);
      const float py = (1 - (clip.y / clip.w * 0.5f + 0.5f)) * static_cast<float>(frame.height);
      if (px < 0 || py < 0 || px >= static_cast<float>(frame.width) || py >= static_cast<float>(frame.height)) continue;
      seen.push_back(frame.At(static_cast<int>(px), static_cast<int>(py)));
    }
  }
  if (seen.empty()) return 0;
  auto byBrightness = [](const auto& a, const auto& b) { return windowtest::Brightness(a) < windowtest::Brightness(b); };
  std::vector<std::array<uint8_t, 4>> sorted = seen;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end(), byBrightness);
  const auto median = sorted[sorted.size() / 2];
  size_t unlike = 0;
  for (const auto& pixel : seen) unlike += ColourDistance(pixel, median) > 18;
  return static_cast<double>(unlike) / static_cast<double>(seen.size());
}

TEST_F(PlaceLooks, EveryPlaceDrawsAPictureOfItsOwnWithAGroundOfMoreThanOneColour) {
  UseProjectContent();
  runtime().keys().SetInt(game::keys::kLevel, 0);
  Start("ShootingAlly");
  RunFrames(2);
  // The place, not the gun in hand.
  Object("CameraPivot/Main Camera/Weapon").SetActive(false);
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
    const engine::Vec3 eye = spawn + engine::Vec3(0, 1.7f, 0);
    engine::SceneView view;
    const engine::Pixels frame = DrawFrom(eye, spawn + engine::Vec3(0, -2.0f, 30), view);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    EXPECT_FALSE(windowtest::AllBlack(frame));
    EXPECT_GT(windowtest::ShareUnlikeCorner(frame), 0.10) << "a flat picture";
    const double variety = GroundVariety(frame, view, eye);
    EXPECT_GT(variety, 0.05) << "the ground is one colour";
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
