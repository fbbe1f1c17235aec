// What a frame draws, gathered from the scene: the lights as they are this frame, the nearest
// local lights first, the fog, the field of view, the posed figures.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/animation/animator.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "tests/support/runtime_fixture.h"

namespace {

class SceneViewTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    // Scenes name components by type string, so the types are registered before any test loads a
    // scene.
    engine::RegisterRenderComponents();
    engine::RegisterAnimationComponents();
    RuntimeTest::SetUp();
  }
};

// Each gather reads the components afresh: the changes below show up with no frame run in between.
TEST_F(SceneViewTest, LightsAreReadEveryFrameNearestFirstAndAtMostEight) {
  std::string objects = R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sun", "components": [{"type": "Light", "lightType": 0, "intensity": 0.5}]})";
  for (int i = 0; i < 10; ++i) {
    // Lamps stand at z = 10, 15 and so on up to 55, all further off than the sun's object, which
    // has no position of its own.
    objects += R"(, {"name": "Lamp)" + std::to_string(i) + R"(", "position": [0, 0, )" + std::to_string(10 + i * 5) +
               R"(], "components": [{"type": "Light", "lightType": 1, "range": 4}]})";
  }
  WriteScene("Lights", "{\"objects\": [" + objects + "]}");
  Start("Lights");
  engine::SceneView view = engine::GatherSceneView(runtime(), 16.0f / 9);
  ASSERT_EQ(view.lights.size(), static_cast<size_t>(engine::kMaxLocalLights));
  EXPECT_EQ(view.lights.front().position.z, 10);
  // The eighth nearest is Lamp7 at 10 + 7 * 5 = 45; the lamps at 50 and 55 are dropped.
  EXPECT_EQ(view.lights.back().position.z, 45);
  // The sun goes into sunColor, scaled by its intensity, and takes none of the eight local places.
  EXPECT_NEAR(view.sunColor.x, 0.5f, 1e-6);

  Get<engine::Light>("Lamp0").SetEnabled(false);
  Get<engine::Light>("Sun").intensity = 0.25f;
  view = engine::GatherSceneView(runtime(), 16.0f / 9);
  // With Lamp0 off, Lamp1 at z = 15 becomes the nearest.
  EXPECT_EQ(view.lights.front().position.z, 15);
  EXPECT_NEAR(view.sunColor.x, 0.25f, 1e-6);
  Object("Sun").SetActive(false);
  view = engine::GatherSceneView(runtime(), 16.0f / 9);
  // With no active sun the colour is exactly black, not the last value read.
  EXPECT_EQ(view.sunColor, engine::Vec3(0, 0, 0));
}

TEST_F(SceneViewTest, FogAndFieldOfViewComeFromTheSceneAndThePlayersOffset) {
  WriteScene("View", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 70}]},
    {"name": "Look", "components": [{"type": "RenderSettings", "fog": true, "fogStart": 3, "fogEnd": 30}]},
    {"name": "Crate", "components": [{"type": "MeshRenderer", "shape": 0}]}]})");
  Start("View");
  engine::SceneView view = engine::GatherSceneView(runtime(), 1.5f, 10);
  EXPECT_TRUE(view.hasCamera);
  // The scene's 70 degrees plus the offset of 10 passed to the gather.
  EXPECT_EQ(view.fieldOfView, 80);
  EXPECT_TRUE(view.fog);
  EXPECT_EQ(view.fogStart, 3);
  EXPECT_EQ(view.fogEnd, 30);
  EXPECT_EQ(view.items.size(), 1u);
  // 70 + 500 would be 570; the result is held at 150.
  EXPECT_EQ(engine::GatherSceneView(runtime(), 1.5f, 500).fieldOfView, 150);
  Object("Crate").SetActive(false);
  EXPECT_TRUE(engine::GatherSceneView(runtime(), 1.5f).items.empty());
}

// A scene's default look and sun, and two places whose own looks come alive with their layouts.
TEST_F(SceneViewTest, TheActiveLayoutsLookAndSunWinOverTheScenesDefault) {
  WriteScene("Places", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sun", "components": [{"type": "Light", "lightType": 0, "intensity": 1.0}]},
    {"name": "Sky", "components": [{"type": "RenderSettings", "sky": true, "skyTop": [0, 0, 1, 1], "fogEnd": 300}]},
    {"name": "Levels", "children": [
      {"name": "Desert", "active": false, "children": [{"name": "Look", "components": [
        {"type": "RenderSettings", "priority": 1, "sky": true, "skyTop": [1, 0.5, 0, 1], "fog": true, "fogEnd": 200},
        {"type": "Light", "lightType": 0, "intensity": 1.4}]}]},
      {"name": "Night", "active": false, "children": [{"name": "Look", "components": [
        {"type": "RenderSettings", "priority": 1, "sky": true, "skyTop": [0, 0, 0.1, 1], "fog": true, "fogEnd": 150},
        {"type": "Light", "lightType": 0, "intensity": 0.4}]}]},
      {"name": "Plain", "active": false, "children": [{"name": "Look", "components": [
        {"type": "RenderSettings", "priority": 1, "skyTop": [0, 1, 0, 1], "fogEnd": 100}]}]}]}]})");
  Start("Places");
  // The layouts by name, switched off ones included.
  auto layout = [&](std::string_view name) -> engine::SceneObject& {
    for (engine::Transform* child : Object("Levels").transform().children()) {
      if (child->object().name() == name) return child->object();
    }
    throw std::runtime_error("no layout " + std::string(name));
  };
  struct Case {
    const char* layout;  // switched on alone; empty: none
    float skyTopRed, skyTopBlue, fogEnd, sunIntensity;
  };
  const Case cases[] = {
      {"", 0, 1, 300, 1.0f},
      {"Desert", 1, 0, 200, 1.4f},
      {"Night", 0, 0.1f, 150, 0.4f},
      // A look without a sun of its own keeps the scene's.
      {"Plain", 0, 0, 100, 1.0f},
      {"", 0, 1, 300, 1.0f},
  };
  for (const Case& c : cases) {
    for (const char* name : {"Desert", "Night", "Plain"}) layout(name).SetActive(std::string(name) == c.layout);
    const engine::SceneView view = engine::GatherSceneView(runtime(), 16.0f / 9);
    SCOPED_TRACE(*c.layout ? c.layout : "no layout");
    EXPECT_NEAR(view.sky.top.x, c.skyTopRed, 1e-6);
    EXPECT_NEAR(view.sky.top.z, c.skyTopBlue, 1e-6);
    EXPECT_EQ(view.fogEnd, c.fogEnd);
    EXPECT_NEAR(view.sunColor.x, c.sunIntensity, 1e-6);
  }
  // Two looks of one priority: the first counts, as with a single default.
  layout("Desert").SetActive(true);
  layout("Night").SetActive(true);
  EXPECT_EQ(engine::GatherSceneView(runtime(), 1).fogEnd, 200);
}

TEST_F(SceneViewTest, FigureTakesItsAnimatorStateElseWalksOrRunsByItsSpeed) {
  WriteScene("Figure", R"({"objects": [
    {"name": "Npc", "components": [{"type": "PosedFigure"}, {"type": "Animator"}]},
    {"name": "Walker", "components": [{"type": "PosedFigure"}]}]})");
  Start("Figure");
  RunFrames(1);
  auto& npc = Get<engine::PosedFigure>("Npc");
  Get<engine::Animator>("Npc").SetInteger("AnimState", 3);
  EXPECT_EQ(npc.ShownState(), engine::FigureState::Attack);
  auto& walker = Get<engine::PosedFigure>("Walker");
  EXPECT_EQ(walker.ShownState(), engine::FigureState::Idle);
  for (int i = 0; i < 30; ++i) {
    Object("Walker").transform().Translate({0, 0, 1.5f * kFrameTime});
    RunFrames(1);
  }
  EXPECT_EQ(walker.ShownState(), engine::FigureState::Walk);
  for (int i = 0; i < 30; ++i) {
    Object("Walker").transform().Translate({0, 0, 6.0f * kFrameTime});
    RunFrames(1);
  }
  EXPECT_EQ(walker.ShownState(), engine::FigureState::Run);
  walker.state = engine::FigureState::Dead;
  EXPECT_EQ(walker.ShownState(), engine::FigureState::Dead);
  // Each figure is one skinned draw with a bone matrix per joint, and a blob under it.
  const engine::SceneView view = engine::GatherSceneView(runtime(), 1);
  EXPECT_TRUE(view.items.empty());
  ASSERT_EQ(view.figures.size(), 2u);
  EXPECT_EQ(view.figures[0].skin.size(), static_cast<size_t>(engine::kSoldierBoneCount));
  EXPECT_EQ(view.blobs.size(), 2u);
}

}  // namespace
