// The renderer on a fixture scene: a lit box shows its colour where it stands, its lit side is
// brighter than its far side, switching a light off changes those pixels at once, and fog
// lowers a far box's contrast.

#include <string>

#include "platform/engine/render/render_components.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

using windowtest::Brightness;

// Camera at the origin looking along +z; a red box 5 m ahead turned 45 degrees, so its left
// and right faces both show; the sun comes from the right (it travels towards -x).
std::string BoxScene(const std::string& extraObjects = "", const std::string& settings = "") {
  return R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [
      {"type": "Camera", "fieldOfView": 60, "background": [0.1, 0.1, 0.1, 1]}]},
    {"name": "Sun", "rotation": [0, -90, 0], "components": [
      {"type": "Light", "lightType": 0, "intensity": 1.0}]},
    {"name": "Settings", "components": [{"type": "RenderSettings", "ambient": [0.15, 0.15, 0.15, 1])" +
         settings + R"(}]},
    {"name": "Box", "position": [0, 0, 5], "rotation": [0, 45, 0], "components": [
      {"type": "MeshRenderer", "shape": 0, "color": [0.9, 0.1, 0.1, 1], "size": [1.5, 1.5, 1.5]}]})" +
         extraObjects + R"(
  ]})";
}

class FixtureScene : public windowtest::WindowTest {};

TEST_F(FixtureScene, LitBoxShowsItsColourAndItsLitSideIsBrighter) {
  WriteScene("Box", BoxScene());
  Start("Box");
  OpenWindow();
  const engine::Pixels& frame = Draw(2);
  const int cx = frame.width / 2, cy = frame.height / 2;
  const int side = frame.height / 12;  // well inside each visible face
  const auto left = frame.At(cx - side, cy), right = frame.At(cx + side, cy);
  for (const auto& p : {left, right}) {
    EXPECT_GT(p[0], 2 * p[1]) << "red dominates";
    EXPECT_GT(p[0], 2 * p[2]);
  }
  // The right face looks towards the sun's origin at 45 degrees; the left one faces away.
  EXPECT_GT(right[0], left[0] + 60) << "right " << int(right[0]) << " left " << int(left[0]);
  // Away from the box: the camera's background.
  const auto corner = frame.At(10, 10);
  EXPECT_NEAR(corner[0], 26, 3);
  EXPECT_NEAR(corner[1], 26, 3);
}

TEST_F(FixtureScene, SwitchingALightOffChangesThePixelsTheNextFrame) {
  WriteScene("Box", BoxScene(R"(,
    {"name": "Lamp", "position": [-1.5, 0, 3.5], "components": [
      {"type": "Light", "lightType": 1, "intensity": 2.0, "range": 6, "color": [1, 1, 1, 1]}]})"));
  Start("Box");
  OpenWindow();
  const engine::Pixels lit = Draw(2);
  const int cx = lit.width / 2, cy = lit.height / 2, side = lit.height / 12;
  const auto litLeft = lit.At(cx - side, cy), litRight = lit.At(cx + side, cy);
  Get<engine::Light>("Lamp").SetEnabled(false);
  const engine::Pixels noLamp = Draw(1);
  EXPECT_LT(noLamp.At(cx - side, cy)[0] + 60, litLeft[0]) << "the lamp lit the left face";

  engine::SceneObject& sun = Object("Sun");
  sun.SetActive(false);
  const engine::Pixels dark = Draw(1);
  EXPECT_LT(Brightness(dark.At(cx + side, cy)) + 60, Brightness(litRight)) << "the sun's side goes dark";

  // Intensity is read every frame too: a flicker shows.
  sun.SetActive(true);
  Get<engine::Light>("Sun").intensity = 0.3f;
  const engine::Pixels dim = Draw(1);
  EXPECT_LT(Brightness(dim.At(cx + side, cy)) + 30, Brightness(litRight));
  EXPECT_GT(Brightness(dim.At(cx + side, cy)), Brightness(dark.At(cx + side, cy)));
}

TEST_F(FixtureScene, FogLowersAFarBoxsContrast) {
  const std::string farBox = R"(,
    {"name": "FarBox", "position": [0, 0, 60], "rotation": [0, 45, 0], "components": [
      {"type": "MeshRenderer", "shape": 0, "color": [1, 1, 1, 1], "size": [30, 30, 30]}]})";
  auto contrast = [&](bool fog) {
    const std::string name = fog ? "Foggy" : "Clear";
    WriteScene(name, BoxScene(farBox, fog ? R"(, "fog": true, "fogColor": [0.1, 0.1, 0.1, 1], "fogStart": 5, "fogEnd": 70)" : ""));
    Restart();
    Start(name);
    OpenWindow();
    const engine::Pixels& frame = Draw(2);
    // Above the near box, on the far box's sunlit face; against the background.
    const auto box = frame.At(frame.width / 2 + frame.height / 20, frame.height / 2 - frame.height / 4);
    const auto sky = frame.At(10, 10);
    window_.reset();
    return windowtest::ColourDistance(box, sky);
  };
  const int clear = contrast(false);
  const int fogged = contrast(true);
  EXPECT_GT(clear, 150);
  EXPECT_LT(fogged, clear / 2) << "clear " << clear << " fogged " << fogged;
}

TEST_F(FixtureScene, TheCamerasFieldOfViewSizesTheBox) {
  WriteScene("Box", BoxScene());
  Start("Box");
  OpenWindow();
  auto redWidth = [&](const engine::Pixels& frame) {
    int n = 0;
    for (int x = 0; x < frame.width; ++x) n += frame.At(x, frame.height / 2)[0] > 2 * frame.At(x, frame.height / 2)[1] + 20;
    return n;
  };
  const int at60 = redWidth(Draw(2));
  Get<engine::Camera>("Camera").fieldOfView = 30;
  const int at30 = redWidth(Draw(1));
  // Half the angle, about twice the width (tan 30 / tan 15 = 2.15).
  EXPECT_NEAR(static_cast<double>(at30) / at60, 2.15, 0.2);
}

}  // namespace
