// The player's body on the move: the lean point (what NPCs aim at) leans out with the player,
// collider and all, and in deep water the player swims at the surface instead of sinking.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/layers.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/touch/touch_input.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/player_rig.h"

namespace {

using nlohmann::json;

class PlayerBodyTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    fps::RegisterFpsComponents();
    engine::TypeRegistry::Instance().Register<fps::CameraRig>("CameraRig");
    EngineTest::SetUp();
  }
  void StartScene(json objects, testsupport::PlayerRig rig) {
    rig.cameraComponents = false;
    rig.rig = testsupport::CameraRigKind::Framework;
    objects.push_back(rig.Player());
    objects.push_back(rig.Camera());
    WriteScene("Body", json{{"objects", objects}}.dump());
    Start("Body");
    RunFrames(2);
  }
  touch::TouchInput& controls() { return touch::Input(runtime()); }
  engine::Transform& player() { return Object("Player").transform(); }
  // The lean layer collider met by a ray along +z at the lean point's height, `x` m across.
  bool LeanColliderAt(float x) {
    auto* physics = runtime().service<engine::PhysicsService>();
    const auto hit = physics->Raycast({x, 1.6f, -5}, engine::kForward, 20, engine::LayerBit(fps::layers::kPlayerLean));
    return hit && hit->object == &Object("Player/Lean");
  }
};

TEST_F(PlayerBodyTest, TheLeanPointAndItsColliderLeanOutWithThePlayerAndComeBack) {
  testsupport::PlayerRig rig;
  rig.capsule = testsupport::PlayerCapsule::Collider;  // the stance names a capsule body
  rig.leanPoint = true;
  rig.cameraPosition = {0, 1.6f, 0};
  StartScene(json::array(), rig);
  engine::Transform& lean = Object("Player/Lean").transform();
  EXPECT_FLOAT_EQ(lean.localPosition().x, 0.6f);
  EXPECT_TRUE(LeanColliderAt(0.6f));

  struct Step {
    touch::Button button;
    float x;  // where the lean point ends up, m right of the player
  };
  // A full lean reaches as far as the head does (the view state's 0.45 m).
  for (const Step step : {Step{touch::Button::LeanRight, 1.05f}, Step{touch::Button::LeanLeft, 0.15f}}) {
    controls().SetButton(step.button, true);
    RunFrames(30);
    EXPECT_NEAR(lean.localPosition().x, step.x, 1e-4f) << touch::ButtonName(step.button);
    EXPECT_NEAR(Get<fps::WalkerStance>("Player").LeanOffset(), Get<fps::WalkerViewState>("Player").leanOffset(), 1e-5f);
    EXPECT_TRUE(LeanColliderAt(step.x)) << "the collider goes with it";
    EXPECT_FALSE(LeanColliderAt(0.6f));
    controls().SetButton(step.button, false);
    RunFrames(30);
    EXPECT_NEAR(lean.localPosition().x, 0.6f, 1e-4f);
    EXPECT_TRUE(LeanColliderAt(0.6f));
  }
}

// A pool 6 m deep (surface at y = 0, its bottom at y = -6) with the floor around it at the
// surface's height; the player goes in at its middle.
json Pool() {
  return json::parse(R"([
    {"name": "Bottom", "position": [0, -6.5, 0],
     "components": [{"type": "BoxCollider", "size": [40, 1, 40], "isStatic": true}]},
    {"name": "Water", "position": [0, -3, 0],
     "components": [{"type": "BoxCollider", "size": [40, 6, 40], "isTrigger": true},
                    {"type": "WaterVolume", "surfaceHeight": 3}]}
  ])");
}

class SwimTest : public PlayerBodyTest {
 protected:
  void SetUp() override {
    PlayerBodyTest::SetUp();
    testsupport::PlayerRig rig;
    rig.locomotion = true;
    rig.playerPosition = {0, -0.5f, 0};
    rig.cameraPosition = {0, 1, 0};
    StartScene(Pool(), rig);
  }
  float Feet() { return player().position().y; }
  static constexpr float kFloating = -1.35f;  // the feet under the surface while floating
};

TEST_F(SwimTest, ThePlayerFloatsAtTheSurfaceInsteadOfSinking) {
  RunFrames(240);
  EXPECT_TRUE(Get<fps::WalkerViewState>("Player").swimming);
  EXPECT_NEAR(Feet(), kFloating, 0.02f);
  // Rising does not lift the player out of the water.
  controls().SetButton(touch::Button::Jump, true);
  RunFrames(60);
  EXPECT_NEAR(Feet(), kFloating, 0.02f);
  controls().SetButton(touch::Button::Jump, false);
}

TEST_F(SwimTest, CrouchDivesAndTheWaterLiftsThePlayerBackUp) {
  RunFrames(240);
  controls().SetButton(touch::Button::Crouch, true);
  RunFrames(60);
  controls().SetButton(touch::Button::Crouch, false);
  EXPECT_NEAR(Feet(), kFloating - 2.5f, 0.1f) << "a second's dive at the swim speed";
  EXPECT_FALSE(Get<fps::WalkerStance>("Player").crouched) << "diving is no crouch";
  RunFrames(120);
  EXPECT_GT(Feet(), kFloating - 0.6f);
  RunFrames(120);
  EXPECT_NEAR(Feet(), kFloating, 0.02f);
}

TEST_F(SwimTest, SwimmingIsSlowerThanWalkingAndLookingDownDives) {
  RunFrames(240);
  controls().FeedAxis(touch::Axis::MoveY, 1);
  const engine::Vec3 start = player().position();
  RunFrames(60);
  EXPECT_NEAR(player().position().z - start.z, 2.5f, 0.1f) << "swim speed, not the 4 m/s walk";
  // Looking 45 degrees down, forward strokes take the player down.
  Get<fps::MouseLook>("CameraPivot").pitch = -45;
  RunFrames(60);
  EXPECT_LT(Feet(), kFloating - 1.5f);
  controls().FeedAxis(touch::Axis::MoveY, 0);
}

}  // namespace
