// The skinned figure drawn for real: its palette reaches the pixels where its parts stand
// (uniform, gear, headgear), and its pose is the skinning program's: the gun in the aiming hands
// shows where the bone matrices put it, and only while the figure aims.

#include <string>

#include "platform/engine/render/figure_pose.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

using windowtest::ColourDistance;

// A figure side on, 4 m ahead, facing +x (its right side towards the camera), in pure colours,
// holding a yellow bar of a gun.
constexpr char kFigureScene[] = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 1.0, -4], "components": [
    {"type": "Camera", "fieldOfView": 60, "background": [0.1, 0.1, 0.1, 1]}]},
  {"name": "Sun", "rotation": [30, 20, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 0.8}]},
  {"name": "Look", "components": [{"type": "RenderSettings", "ambient": [0.5, 0.5, 0.5, 1]}]},
  {"name": "Figure", "rotation": [0, 90, 0], "components": [
    {"type": "PosedFigure", "fromSpeed": false, "color": [0.9, 0.05, 0.05, 1], "gearColor": [0.05, 0.9, 0.05, 1],
     "headgearColor": [0.05, 0.05, 0.9, 1], "heldGun": "Figure/Gun"}],
   "children": [{"name": "Gun", "children": [{"name": "Bar", "position": [0, 0, 0.3], "components": [
     {"type": "MeshRenderer", "size": [0.06, 0.08, 0.6], "color": [0.9, 0.9, 0.1, 1]}]}]}]}
]})";

class FigureDrawing : public windowtest::WindowTest {
 protected:
  // The pixel where a point of the figure's own frame shows.
  std::array<uint8_t, 4> PixelOf(const engine::Pixels& frame, const engine::Vec3& local) {
    const engine::SceneView view =
        engine::GatherSceneView(runtime(), static_cast<float>(frame.width) / static_cast<float>(frame.height));
    const engine::Vec3 world = Object("Figure").transform().TransformPoint(local);
    const glm::vec4 clip = view.viewProjection * glm::vec4(world, 1);
    const float px = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(frame.width);
    const float py = (1 - (clip.y / clip.w * 0.5f + 0.5f)) * static_cast<float>(frame.height);
    return frame.At(static_cast<int>(px), static_cast<int>(py));
  }
  engine::Vec3 Joint(engine::SoldierBone bone) {
    return engine::Vec3{Get<engine::PosedFigure>("Figure").JointFrames()[engine::BoneIndex(bone)][3]};
  }
};

TEST_F(FigureDrawing, PaletteShowsWhereItsPartsStand) {
  WriteScene("Figure", kFigureScene);
  Start("Figure");
  OpenWindow();
  const engine::Pixels& frame = Draw(3);
  struct Case {
    const char* part;
    engine::Vec3 at;  // in the figure's frame
    int channel;      // the colour that must dominate there
  };
  for (const Case& c : {Case{"thigh", {0.1f, 0.7f, 0}, 0}, Case{"pack", {0, 1.3f, -0.15f}, 1},
                        Case{"helmet", {0, 1.79f, 0}, 2}}) {
    const auto p = PixelOf(frame, c.at);
    for (int other = 0; other < 3; ++other) {
      if (other != c.channel) {
        EXPECT_GT(p[c.channel], p[other] + 40) << c.part << " " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
      }
    }
  }
}

TEST_F(FigureDrawing, AimedGunShowsWhereTheBonesPutItAndOnlyWhileAiming) {
  WriteScene("Figure", kFigureScene);
  Start("Figure");
  OpenWindow();
  auto& figure = Get<engine::PosedFigure>("Figure");
  figure.aiming = true;
  Draw(30);
  // Half a metre down the gun from the grip, where the aimed bar is.
  const glm::mat4 grip = figure.JointFrames()[engine::BoneIndex(engine::SoldierBone::RightHand)] * engine::GripInHand();
  const engine::Vec3 alongGun{grip * glm::vec4(0, 0, 0.5f, 1)};
  const engine::Pixels aimed = Draw(1);
  const auto there = PixelOf(aimed, alongGun);
  EXPECT_GT(there[0], there[2] + 60) << "the yellow bar";
  EXPECT_GT(there[1], there[2] + 60) << "the yellow bar";
  figure.aiming = false;
  const engine::Pixels idle = Draw(30);
  const auto background = std::array<uint8_t, 4>{26, 26, 26, 255};
  EXPECT_LT(ColourDistance(PixelOf(idle, alongGun), background), 12) << "nothing there at ease";
}

}  // namespace
