// Where the player is put and what that tells the view: the player mover, the world recenter,
// the player body and the water volumes.

#include <gtest/gtest.h>

#include <string>

#include "tests/fps/camera_side_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using fpstest::CameraSideTest;

// ---- Player mover ----------------------------------------------------------------------------

TEST_F(CameraSideTest, ATeleportPutsThePlayerAndItsCapsuleThereAndTellsTheRig) {
  RunFrames(10);
  On<fps::PlayerMover>("Player").MoveToDestination();
  const float movedAt = now();
  EXPECT_FLOAT_EQ(rig().movingTime, movedAt);
  EXPECT_ANGLE_NEAR(look().yaw, -90, 1e-3f);
  RunFrames(60);
  EXPECT_VEC_NEAR(player().position(), (engine::Vec3{-6, 0, 8}), 1e-3f);
  EXPECT_ANGLE_NEAR(player().eulerAngles().y, 270, 1e-2f) << "faces the way the spot faces";
  // The capsule stands there too: a ray down through the spot meets it.
  auto* physics = runtime().service<engine::PhysicsService>();
  const auto hit = physics->Raycast({-6, 5, 8}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &Object("Player"));
}

class RootRemovalTest : public CameraSideTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The player inside a root object, the way the framework packs the player.
  std::string SceneText() const override {
    nlohmann::json scene = fpstest::CameraSideRange();
    nlohmann::json& player = testsupport::ObjectAt(scene["objects"], "Player");
    player["position"] = {1, 0, 0};
    testsupport::ComponentOf(player, "PlayerCharacter")["removeRootOnStart"] = GetParam();
    testsupport::ComponentOf(player, "PlayerBody")["model"] = "PlayerRoot/Player/Body";
    nlohmann::json& camera = testsupport::ObjectAt(scene["objects"], "CameraPivot/Main Camera");
    testsupport::ComponentOf(camera, "CameraRig")["playerObj"] = "PlayerRoot/Player";
    nlohmann::json root = {{"name", "PlayerRoot"}, {"position", {3, 0, 0}}, {"children", nlohmann::json::array({player})}};
    player = std::move(root);
    return scene.dump();
  }
};

TEST_P(RootRemovalTest, TheOptionTakesThePlayerOutOfItsRootKeepingItsPlace) {
  engine::SceneObject* playerObject = rig().playerObj.get();
  ASSERT_NE(playerObject, nullptr);
  EXPECT_EQ(playerObject->transform().parent() == nullptr, GetParam());
  EXPECT_VEC_NEAR(playerObject->transform().position(), (engine::Vec3{4, 0, 0}), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Option, RootRemovalTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "On" : "Off");
                         });

// ---- World recenter --------------------------------------------------------------------------

TEST_F(CameraSideTest, FarFromTheOriginTheWorldShiftsBackUnderThePlayer) {
  auto& recenter = On<fps::WorldRecenter>("Player");
  recenter.recenterDistance = 200;
  RunFrames(5);
  EXPECT_FLOAT_EQ(recenter.lastRecenterTime, -1) << "near the origin nothing moves";

  player().SetPosition({304, 0, 0});
  RunFrames(1);
  EXPECT_FLOAT_EQ(recenter.lastRecenterTime, now());
  EXPECT_VEC_NEAR(player().position(), (engine::Vec3{0, 0, 0}), 1e-4f);
  EXPECT_VEC_NEAR(Object("Crate").transform().position(), (engine::Vec3{1, 0.5f, 0}), 1e-4f);
  // The static crate is hit at its new place, not at its old one.
  auto* physics = runtime().service<engine::PhysicsService>();
  const auto atNew = physics->Raycast({1, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(atNew);
  EXPECT_EQ(atNew->object, &Object("Crate"));
  const auto atOld = physics->Raycast({305, 5, 0}, {0, -1, 0}, 10);
  EXPECT_TRUE(!atOld || atOld->object != &Object("Crate"));
}

// ---- Player body -----------------------------------------------------------------------------

TEST_F(CameraSideTest, TheBodyRegistersShowsOnlyInThirdPersonAndForbidsTheIdleOrbitWhileAiming) {
  RunFrames(1);
  auto& body = On<fps::PlayerBody>("Player");
  EXPECT_EQ(rig().playerBody.get(), &body);
  engine::SceneObject& model = player().Find("Body")->object();
  EXPECT_FALSE(model.activeSelf());
  rig().thirdPersonActive = true;
  RunFrames(1);
  EXPECT_TRUE(model.activeSelf());
  EXPECT_FALSE(rig().constantLooking);
  controls().SetButton(touch::Button::Aim, true);
  RunFrames(1);
  EXPECT_TRUE(rig().constantLooking);
  controls().SetButton(touch::Button::Aim, false);
  body.alwaysFaceView = true;
  RunFrames(1);
  EXPECT_TRUE(rig().constantLooking);
  rig().thirdPersonActive = false;
  RunFrames(1);
  EXPECT_FALSE(model.activeSelf());
}

// ---- Water -----------------------------------------------------------------------------------

TEST_F(CameraSideTest, DeepWaterMakesThePlayerSwimAndTheViewGoesUnderBelowTheSurface) {
  RunFrames(5);
  auto& pool = On<fps::WaterVolume>("Pool");
  // Into the pool (surface at 2 m): 2 m of water over the feet is more than the 1.2 m to swim.
  player().SetPosition({20, 0, 0});
  pivot().SetPosition({20, 1.5f, 0});  // the eyes below the surface
  RunFrames(3);
  EXPECT_TRUE(pool.playerInside);
  EXPECT_TRUE(view().swimming);
  EXPECT_FLOAT_EQ(view().eyeHeight(), 1.45f);
  EXPECT_TRUE(rig().viewUnderwater);

  pivot().SetPosition({20, 2.5f, 0});  // head above the water
  RunFrames(1);
  EXPECT_FALSE(rig().viewUnderwater);
  EXPECT_TRUE(view().swimming);

  player().SetPosition({20, 1.0f, 0});  // standing on something: 1 m of water
  pivot().SetPosition({20, 1.8f, 0});
  RunFrames(1);
  EXPECT_FALSE(view().swimming);
  EXPECT_TRUE(rig().viewUnderwater);

  player().SetPosition({0, 0, 0});  // out of the water
  RunFrames(3);
  EXPECT_FALSE(pool.playerInside);
  EXPECT_FALSE(view().swimming);
  EXPECT_FALSE(rig().viewUnderwater);
}

}  // namespace
