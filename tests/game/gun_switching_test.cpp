// Switching guns on the real gameplay scene: the weapon set carries the knife, the pistol and
// the gun from the store; keys 1, 2 and 3, the wheel, the d-pad's up and a tap on the HUD's gun
// name each put the expected gun in hand, the HUD names it, and the wheel zooms instead while
// aiming or orbiting. Aiming the marksman rifle or the sniper magnifies the view and slows the
// look; the other guns leave both as they were.

#include <gtest/gtest.h>

#include <SDL_events.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/render/render_components.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/weapon_hud.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/device_mapping.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"

namespace {

constexpr int kKnife = 0, kPistol = 1, kRifle = 2, kShotgun = 4, kMarksman = 5, kSniper = 8;
const engine::Vec2 kScreen{1280, 720};

class GunSwitching : public gametest::MissionTest {
 protected:
  void StartWith(int slot) {
    runtime().keys().SetInt(game::keys::kCurrentGunIndex, slot);
    StartMission(0);
    RunFrames(2);
  }
  touch::TouchInput& input() { return touch::Input(runtime()); }
  fps::WeaponSet& weapons() { return Get<fps::WeaponSet>("CameraPivot/Main Camera/Weapon"); }
  int slot() { return weapons().currentSlot(); }
  std::string gunName() { return text("Canvas/Crosshair/GunNameButton/Text"); }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    devices.Handle(e, input(), kScreen);
    RunFrames(1);
    e.type = SDL_KEYUP;
    devices.Handle(e, input(), kScreen);
    RunFrames(1);
  }
  void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    devices.Handle(e, input(), kScreen);
    RunFrames(1);
  }
  void Pad(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    devices.Handle(e, input(), kScreen);
    RunFrames(1);
    e.type = SDL_CONTROLLERBUTTONUP;
    devices.Handle(e, input(), kScreen);
    RunFrames(1);
  }
  touch::DeviceMapping devices;
};

TEST_F(GunSwitching, TheStoresChoiceIsInHandAtStartBesideTheCarriedPistolAndKnife) {
  StartWith(kShotgun);
  EXPECT_EQ(slot(), kShotgun);
  EXPECT_EQ(gunName(), "SHOTGUN");
  EXPECT_TRUE(weapons().weaponOrder[kKnife]->haveWeapon);
  EXPECT_TRUE(weapons().weaponOrder[kPistol]->haveWeapon);
  EXPECT_FALSE(weapons().weaponOrder[kRifle]->haveWeapon) << "only the chosen store gun is carried";
}

struct SwitchCase {
  const char* name;
  std::function<void()> act;
  int slotAfter;  // from the shotgun in hand
  const char* shown;
};

TEST_F(GunSwitching, EachWayOfSwitchingPutsItsGunInHandAndTheHudNamesIt) {
  const std::vector<SwitchCase> cases = {
      {"key 2: the pistol", [this] { Key(SDLK_2); }, kPistol, "PISTOL"},
      {"key 3: the knife", [this] { Key(SDLK_3); }, kKnife, "KNIFE"},
      {"key 3 then 1: the store gun again", [this] { Key(SDLK_3); Key(SDLK_1); }, kShotgun, "SHOTGUN"},
      // Carried, in slot order round the list: knife 0, pistol 1, shotgun 4.
      {"wheel down: the next carried, round the list", [this] { Wheel(-1); }, kKnife, "KNIFE"},
      {"wheel up: the one before", [this] { Wheel(1); }, kPistol, "PISTOL"},
      {"d-pad up: the next", [this] { Pad(SDL_CONTROLLER_BUTTON_DPAD_UP); }, kKnife, "KNIFE"},
      {"two d-pad ups", [this] { Pad(SDL_CONTROLLER_BUTTON_DPAD_UP); Pad(SDL_CONTROLLER_BUTTON_DPAD_UP); },
       kPistol, "PISTOL"},
      {"a tap on the gun name",
       [this] {
         ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/Crosshair/GunNameButton"));
         RunFrames(1);
       },
       kKnife, "KNIFE"},
      {"a shoulder leans and switches nothing",
       [this] { Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); }, kShotgun, "SHOTGUN"},
      {"the wheel while aiming zooms and switches nothing",
       [this] {
         input().SetButton(touch::Button::Aim, true);
         RunFrames(1);
         Wheel(-1);
         input().SetButton(touch::Button::Aim, false);
         RunFrames(1);
       },
       kShotgun, "SHOTGUN"},
      {"the wheel while orbiting in third person switches nothing",
       [this] {
         auto* rig = fps::CameraRig::OfMainCamera(runtime());
         rig->thirdPersonActive = true;
         rig->rotating = true;
         Wheel(-1);
       },
       kShotgun, "SHOTGUN"},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    StartWith(kShotgun);
    c.act();
    EXPECT_EQ(slot(), c.slotAfter);
    RunFrames(1);
    EXPECT_EQ(gunName(), c.shown);
  }
}

TEST_F(GunSwitching, ASwitchShowsOnlyTheNewGunStopsTheOldTriggerAndTheNewOneWaitsItsReadyTime) {
  StartWith(kRifle);
  fps::WeaponBehavior& rifle = *weapons().weaponOrder[kRifle];
  input().SetButton(touch::Button::Fire, true);
  RunFrames(5);
  ASSERT_GT(rifle.shotsFired, 0);
  Key(SDLK_2);
  input().SetButton(touch::Button::Fire, false);
  RunFrames(1);
  EXPECT_FALSE(rifle.triggerHeld);
  EXPECT_FALSE(rifle.object().activeSelf());
  fps::WeaponBehavior& pistol = *weapons().weaponOrder[kPistol];
  EXPECT_TRUE(pistol.object().activeSelf());
  // Within its ready time the pistol does not fire; after it, it does.
  input().SetButton(touch::Button::Fire, true);
  RunFrames(1);
  input().SetButton(touch::Button::Fire, false);
  RunFrames(1);
  EXPECT_EQ(pistol.shotsFired, 0);
  RunFrames(40);
  input().SetButton(touch::Button::Fire, true);
  RunFrames(1);
  input().SetButton(touch::Button::Fire, false);
  RunFrames(1);
  EXPECT_EQ(pistol.shotsFired, 1);
}

TEST_F(GunSwitching, PausedNothingSwitches) {
  StartWith(kRifle);
  controller().PauseGame();
  RunFrames(1);
  Key(SDLK_3);
  EXPECT_EQ(slot(), kRifle);
}

struct ZoomCase {
  int slot;
  float zoom;  // the magnification once aimed
};

TEST_F(GunSwitching, AimingTheMarksmanRifleOrTheSniperMagnifiesTheViewAndSlowsTheLook) {
  const std::vector<ZoomCase> cases = {{kRifle, 1}, {kShotgun, 1}, {kPistol, 1}, {kMarksman, 2}, {kSniper, 4}};
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.slot);
    Restart();
    StartWith(c.slot == kPistol ? kRifle : c.slot);
    if (c.slot == kPistol) {
      Key(SDLK_2);
      RunFrames(40);
    }
    auto& camera = Get<engine::Camera>("CameraPivot/Main Camera");
    auto& look = Get<fps::MouseLook>("CameraPivot");
    const float plainView = camera.fieldOfView;
    EXPECT_FLOAT_EQ(plainView, 60);
    input().SetButton(touch::Button::Aim, true);
    RunFrames(60);
    EXPECT_NEAR(camera.fieldOfView, plainView / c.zoom, 0.01f);
    EXPECT_NEAR(look.lookScale, 1 / c.zoom, 1e-4f);
    // A look input turns the view by the slowed amount.
    const float yaw = look.yaw;
    input().FeedAxis(touch::Axis::MouseX, 3);
    RunFrames(1);
    EXPECT_NEAR(look.yaw - yaw, 3 * look.sensitivity / c.zoom, 1e-3f);
    input().SetButton(touch::Button::Aim, false);
    RunFrames(60);
    EXPECT_FLOAT_EQ(camera.fieldOfView, plainView) << "the view comes back when the aim ends";
    EXPECT_FLOAT_EQ(look.lookScale, 1);
  }
}

}  // namespace
