// The passes round the lit meshes, drawn for real: a tall box's sun shadow darkens the ground
// beside it only with shadows on; the map is drawn once while nothing moves and again when a
// caster moves; the sky shades what no mesh covers, with the sun's disc and a glow fading away
// from it, and the plain preset draws the flat clear;
// at a render scale of one half the frame keeps its size and its picture.

#include <string>

#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/ui/user_settings.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

using windowtest::Brightness;
using windowtest::ColourDistance;

// Looking down at a grey ground from the south-west; a pillar 4 m tall at the origin whose
// shadow falls towards +x (the sun travels that way, 60 degrees up).
std::string PillarScene(bool sky, const std::string& cameraRotation = "[44.5, 10.6, 0]") {
  return std::string(R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 8, -8], "rotation": )") + cameraRotation +
         R"(, "components": [
      {"type": "Camera", "fieldOfView": 60, "background": [0.1, 0.1, 0.1, 1]}]},
    {"name": "Sun", "rotation": [60, 90, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1.0}]},
    {"name": "Look", "components": [{"type": "RenderSettings", "ambient": [0.2, 0.2, 0.2, 1], "sky": )" +
         (sky ? "true" : "false") + R"(}]},
    {"name": "Ground", "position": [0, -0.1, 0], "components": [
      {"type": "MeshRenderer", "shape": 0, "color": [0.7, 0.7, 0.7, 1], "size": [40, 0.2, 40]}]},
    {"name": "Pillar", "position": [0, 2, 0], "components": [
      {"type": "MeshRenderer", "shape": 0, "color": [0.8, 0.3, 0.2, 1], "size": [1, 4, 1]}]}
  ]})";
}

class FramePasses : public windowtest::WindowTest {
 protected:
  void StartPillar(bool sky = false, const std::string& cameraRotation = "[44.5, 10.6, 0]") {
    WriteScene("Pillar", PillarScene(sky, cameraRotation));
    Start("Pillar");
    OpenWindow();
  }
  void Preset(const char* name) {
    engine::UserSettings s = engine::Settings(runtime()).settings();
    ASSERT_TRUE(s.ApplyGraphicsPreset(name));
    engine::Settings(runtime()).Change(s);
  }
  // The pixel where a ground point shows.
  std::array<uint8_t, 4> GroundAt(const engine::Pixels& frame, float x, float z) {
    const engine::SceneView view =
        engine::GatherSceneView(runtime(), static_cast<float>(frame.width) / static_cast<float>(frame.height));
    const glm::vec4 clip = view.viewProjection * glm::vec4(x, 0, z, 1);
    const float px = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(frame.width);
    const float py = (1 - (clip.y / clip.w * 0.5f + 0.5f)) * static_cast<float>(frame.height);
    return frame.At(static_cast<int>(px), static_cast<int>(py));
  }
};

TEST_F(FramePasses, ThePillarsShadowDarkensTheGroundOnlyWithShadowsOn) {
  StartPillar();
  Preset("default");
  engine::Pixels frame = Draw(2);
  const int shaded = Brightness(GroundAt(frame, 1.6f, 0)), lit = Brightness(GroundAt(frame, -1.6f, -1.5f));
  EXPECT_LT(shaded, lit * 2 / 3) << "in the pillar's shadow " << shaded << ", in the sun " << lit;
  Preset("plain");
  frame = Draw(1);
  EXPECT_NEAR(Brightness(GroundAt(frame, 1.6f, 0)), Brightness(GroundAt(frame, -1.6f, -1.5f)), 12);
}

TEST_F(FramePasses, TheMapIsDrawnOnceWhileNothingMovesAndAgainWhenACasterMoves) {
  StartPillar();
  Preset("default");
  Draw(10);
  EXPECT_EQ(window_->renderer().shadowMapRedraws(), 1);
  EXPECT_EQ(window_->renderer().lastShadowCasters(), 2);
  Object("Pillar").transform().SetPosition({0, 2, 3});
  Draw(3);
  EXPECT_EQ(window_->renderer().shadowMapRedraws(), 2);
  // Off and on again: the map is drawn anew.
  Preset("plain");
  Draw(1);
  Preset("default");
  Draw(1);
  EXPECT_EQ(window_->renderer().shadowMapRedraws(), 3);
}

TEST_F(FramePasses, TheSkyShadesWhatNoMeshCoversAndPlainDrawsTheFlatClear) {
  StartPillar(true);
  Preset("default");
  engine::Pixels frame = Draw(2);
  const std::array<uint8_t, 4> background{26, 26, 26, 255};
  const auto top = frame.At(frame.width / 2, 2);
  EXPECT_GT(ColourDistance(top, background), 60) << "the sky over the horizon";
  EXPECT_GT(top[2], top[0]) << "blue above";
  Preset("plain");
  frame = Draw(1);
  EXPECT_LE(ColourDistance(frame.At(frame.width / 2, 2), background), 3);
}

TEST_F(FramePasses, LookingAtTheSunShowsItsDiscWithAGlowThatFadesAway) {
  // The sun travels along (0.5, -0.87, 0): it stands 60 degrees up towards -x.
  StartPillar(true, "[-60, -90, 0]");
  Preset("default");
  const engine::Pixels frame = Draw(2);
  const int cx = frame.width / 2, cy = frame.height / 2;
  const int disc = Brightness(frame.At(cx, cy));
  const int near = Brightness(frame.At(cx + frame.height / 10, cy));
  const int far = Brightness(frame.At(cx + frame.height / 3, cy));
  EXPECT_GT(disc, 700) << "the disc is near white";
  EXPECT_LT(near, disc);
  EXPECT_LT(far, near) << "the glow fades away from the sun";
}

TEST_F(FramePasses, HalfRenderScaleKeepsTheFrameSizeAndItsPicture) {
  StartPillar();
  Preset("plain");
  const engine::Pixels full = Draw(2);
  engine::UserSettings s = engine::Settings(runtime()).settings();
  s.renderScale = 0.5f;
  engine::Settings(runtime()).Change(s);
  const engine::Pixels half = Draw(1);
  ASSERT_EQ(half.width, full.width);
  ASSERT_EQ(half.height, full.height);
  EXPECT_LE(ColourDistance(GroundAt(half, -3, -2), GroundAt(full, -3, -2)), 12);
  // The pillar still stands at the centre.
  const auto pillarColour = GroundAt(half, 0, 0);
  EXPECT_GT(pillarColour[0], pillarColour[2] + 20);
}

}  // namespace
