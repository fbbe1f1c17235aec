// The gun in view in the gameplay scene: the model shown is the gun in hand, after every switch;
// each of the nine guns has a model of its own with a muzzle point; the models cast no shadow
// into the sun's map; in third person no gun model is drawn, and back in first person it is,
// while the body seen holds the gun in hand and takes the player's stance; a shot kicks the
// model back and a reload lowers it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/view_model.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr char kWeapon[] = "CameraPivot/Main Camera/Weapon";
const char* const kGuns[] = {"Knife", "Pistol", "Rifle", "SMG", "Shotgun", "Marksman", "Carbine", "MachineGun", "Sniper"};

class ViewModelTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseProjectContent();
    Start("ShootingAlly");
    RunFrames(2);
  }
  fps::WeaponSet& set() { return *Object(kWeapon).GetComponent<fps::WeaponSet>(); }
  // The drawn meshes under the weapon object, by the gun they belong to and their own name.
  std::vector<std::pair<std::string, std::string>> DrawnUnderWeapon() {
    std::vector<std::pair<std::string, std::string>> drawn;
    engine::Transform& weapon = Object(kWeapon).transform();
    for (engine::MeshRenderer* mesh : runtime().FindObjectsOfType<engine::MeshRenderer>()) {
      if (!mesh->isActiveAndEnabled() || !mesh->transform().IsChildOf(weapon)) continue;
      const engine::Transform* gun = &mesh->transform();
      while (gun->parent() && gun->parent() != &weapon) gun = gun->parent();
      drawn.emplace_back(gun->object().name(), mesh->object().name());
    }
    return drawn;
  }
};

TEST_F(ViewModelTest, TheModelShownIsTheGunInHandAndEachGunHasItsOwn) {
  std::set<std::set<std::string>> partLists;
  for (int slot = 0; slot < 9; ++slot) {
    SCOPED_TRACE(kGuns[slot]);
    ASSERT_TRUE(set().SelectSlot(slot));
    RunFrames(1);
    std::set<std::string> parts;
    for (const auto& [gun, part] : DrawnUnderWeapon()) {
      EXPECT_EQ(gun, kGuns[slot]) << part << " of another gun is drawn";
      parts.insert(part);
    }
    EXPECT_GE(parts.size(), 6u);
    EXPECT_TRUE(parts.count("RightGlove")) << "held by a gloved hand";
    EXPECT_TRUE(partLists.insert(parts).second) << "the same parts as another gun";
    EXPECT_NE(Object(kWeapon).transform().Find(std::string(kGuns[slot]) + "/Model/Muzzle"), nullptr);
  }
  const std::pair<int, const char*> marks[] = {{0, "Blade"}, {1, "Slide"}, {4, "Pump"}, {8, "Scope"}};
  for (const auto& [slot, part] : marks) {
    SCOPED_TRACE(part);
    set().SelectSlot(slot);
    RunFrames(1);
    const auto drawn = DrawnUnderWeapon();
    const std::string wanted = part;  // clang 14 cannot capture a structured binding
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const auto& d) { return d.second == wanted; }));
  }
}

TEST_F(ViewModelTest, TheGunInViewNeverCastsIntoTheSunsMap) {
  const engine::SceneView view = engine::GatherSceneView(runtime(), 16.0f / 9);
  const size_t drawnUnderWeapon = DrawnUnderWeapon().size();
  ASSERT_GT(drawnUnderWeapon, 0u);
  size_t notCasting = 0;
  for (const engine::DrawItem& item : view.items) notCasting += item.shadow == engine::ShadowCasting::None;
  EXPECT_GE(notCasting, drawnUnderWeapon);
}

TEST_F(ViewModelTest, ThirdPersonDrawsNoGunModelAndFirstPersonBringsItBack) {
  fps::CameraRig* rig = fps::CameraRig::OfMainCamera(runtime());
  ASSERT_NE(rig, nullptr);
  ASSERT_FALSE(DrawnUnderWeapon().empty());
  const size_t firstPersonItems = engine::GatherSceneView(runtime(), 16.0f / 9).items.size();
  touch::Input(runtime()).SetButton(touch::Button::CameraToggle, true);
  RunFrames(1);
  touch::Input(runtime()).SetButton(touch::Button::CameraToggle, false);
  RunFrames(2);
  ASSERT_TRUE(rig->thirdPersonActive);
  EXPECT_TRUE(DrawnUnderWeapon().empty());
  EXPECT_LT(engine::GatherSceneView(runtime(), 16.0f / 9).items.size(), firstPersonItems);
  // A switch of guns in third person shows nothing either.
  set().SelectSlot(1);
  RunFrames(1);
  EXPECT_TRUE(DrawnUnderWeapon().empty());

  rig->thirdPersonActive = false;
  RunFrames(1);
  const auto drawn = DrawnUnderWeapon();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front().first, "Pistol");
}

TEST_F(ViewModelTest, InThirdPersonTheBodyHoldsTheGunInViewAndTakesThePlayersStance) {
  fps::CameraRig* rig = fps::CameraRig::OfMainCamera(runtime());
  ASSERT_NE(rig, nullptr);
  rig->thirdPersonActive = true;
  RunFrames(2);
  auto* body = Object("Player/Body").GetComponent<engine::PosedFigure>();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->heldGun.get(), nullptr);
  std::set<const void*> meshes;
  for (int slot = 0; slot < 9; ++slot) {
    SCOPED_TRACE(kGuns[slot]);
    ASSERT_TRUE(set().SelectSlot(slot));
    RunFrames(2);
    EXPECT_TRUE(DrawnUnderWeapon().empty());
    // The one gun shown in the body's hands is the one in hand, and it is drawn as the figure.
    std::vector<std::string> shown;
    for (engine::Transform* gun : body->heldGun->transform().children()) {
      if (gun->object().activeSelf()) shown.push_back(gun->object().name());
    }
    EXPECT_EQ(shown, std::vector<std::string>{kGuns[slot]});
    meshes.insert(body->mesh().get());
  }
  EXPECT_EQ(meshes.size(), 9u) << "each gun changes what the body holds";
  const engine::SceneView view = engine::GatherSceneView(runtime(), 16.0f / 9);
  EXPECT_TRUE(std::any_of(view.figures.begin(), view.figures.end(),
                          [&](const engine::FigureDraw& f) { return f.mesh == body->mesh(); }));

  auto& stance = *Object("Player").GetComponent<fps::WalkerStance>();
  struct Case {
    bool crouched, prone;
    engine::SoldierClip clip;
  };
  for (const Case& c : {Case{true, false, engine::SoldierClip::Crouch}, Case{false, true, engine::SoldierClip::Prone},
                        Case{false, false, engine::SoldierClip::Idle}}) {
    stance.crouched = c.crouched;
    stance.prone = c.prone;
    RunFrames(3);
    EXPECT_EQ(body->stance, c.prone ? engine::FigureStance::Prone : c.crouched ? engine::FigureStance::Crouch
                                                                              : engine::FigureStance::Stand);
    EXPECT_EQ(body->ShownClip(), c.clip);
  }
}

TEST_F(ViewModelTest, AShotKicksTheModelBackAndAReloadLowersIt) {
  ASSERT_TRUE(set().SelectSlot(2));
  RunFrames(2);
  fps::WeaponBehavior& rifle = *set().CurrentWeapon();
  engine::Transform& model = *Object(kWeapon).transform().Find("Rifle/Model");
  const engine::Vec3 rest = model.localPosition();
  ++rifle.shotsFired;
  RunFrames(1);
  EXPECT_LT(model.localPosition().z, rest.z - 0.02f);
  RunFrames(60);
  EXPECT_NEAR(model.localPosition().z, rest.z, 0.01f) << "the kick settles";

  rifle.ammo = 1;
  rifle.StartReload();
  ASSERT_TRUE(rifle.reloading());
  RunFrames(static_cast<int>(rifle.reloadTime * 30));  // about the middle, at 60 frames a second
  EXPECT_LT(model.localPosition().y, rest.y - 0.05f);
  RunFrames(static_cast<int>(rifle.reloadTime * 40));
  EXPECT_FALSE(rifle.reloading());
  EXPECT_NEAR(model.localPosition().y, rest.y, 0.01f);
}

}  // namespace
