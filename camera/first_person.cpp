// CameraControl, the first-person view: the camera at the eyes, its angles returning to rest,
// with the head's bob and the rolls of strafing, leaning and the view weapon's sway.

#include <algorithm>

#include "camera/camera_control.h"
#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_animation.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/walker_view_state.h"

namespace camera {
namespace {

// For the first second of a level the view settles at this rate, whatever the settings say.
constexpr float kLevelStartReturnSpeed = 32;
constexpr float kLevelStartTime = 1;

}  // namespace

void CameraControl::FirstPersonFrame() {
  // 11.1 Coming back from third person.
  if (state_.tpState) LeaveThirdPerson();

  // 11.2 The pivot and the camera at the base point; the look turns the pivot again.
  Pivot().SetPosition(state_.camPos);
  MainCamera().SetPosition(state_.camPos);
  mouseLook_->thirdPerson = false;

  // 11.3 - 11.4 How fast the angles settle and how much they roll.
  const engine::Clock& clock = runtime().clock();
  if (clock.timeSinceLevelLoad() < kLevelStartTime) {
    state_.returnSpeedAmt = kLevelStartReturnSpeed;
  } else {
    state_.returnSpeedAmt = viewUnderwater ? ironSights_->underwaterRollReturnSpeed : ironSights_->rollReturnSpeed;
  }
  ChooseRollSettings();

  // 11.5 - 11.7 The camera's own angles.
  TurnFirstPersonView();
}

void CameraControl::LeaveThirdPerson() {
  // 11.1 The look takes over from the third-person angles, facing exactly where the view faced.
  const float now = static_cast<float>(runtime().clock().time());
  fps::MouseLook& look = *mouseLook_;
  look.playerMovedTime = now;
  look.SetEnabled(false);
  Pivot().SetRotation(engine::Euler(-state_.vertical, state_.horizontal, 0));
  MainCamera().SetRotation(Pivot().rotation());
  look.SetEnabled(true);
  look.yaw = state_.horizontal;
  look.pitch = state_.vertical;
  look.horizontalDelta = 0;
  look.verticalRecoil = 0;
  look.horizontalRecoil = 0;
  look.yawRotation = engine::kIdentity;
  look.pitchRotation = engine::kIdentity;
  look.baseRotation = engine::kIdentity;
  fps::GunSway& sway = *gunSway_;
  sway.SetEnabled(true);
  sway.localRaise = 0;
  sway.localSide = 0;
  state_.tpState = false;
}

void CameraControl::ChooseRollSettings() {
  // 11.4 Strafe roll, and the view weapon's roll: under water, in slow motion, or on land.
  const fps::IronSights& sights = *ironSights_;
  const float timeScale = runtime().clock().timeScale();
  CameraControlState& s = state_;
  if (walker_->sprinting()) {
    s.rollAmt = sights.sprintStrafeRoll;
    s.lookRollAmt = (1 - timeScale) * -1000 * sights.slowMotionLookRoll;
    return;
  }
  s.rollAmt = sights.walkStrafeRoll;
  if (viewUnderwater) {
    s.lookRollAmt = sights.underwaterLookRoll * -100;
  } else if (timeScale < 1) {
    s.lookRollAmt = (1 - timeScale) * -500 * sights.slowMotionLookRoll;
  } else {
    s.lookRollAmt = sights.lookRoll * -100;
  }
}

void CameraControl::TurnFirstPersonView() {
  CameraControlState& s = state_;
  engine::Transform& camera = MainCamera();
  const float frameTime = runtime().clock().deltaTime();

  // 11.5 Back towards rest.
  camera.SetLocalRotation(engine::Slerp(camera.localRotation(), engine::kIdentity, frameTime * s.returnSpeedAmt));

  // 11.6 The bob's per-frame weight (1.25 at 60 frames per second).
  s.deltaAmt = std::clamp(frameTime, 0.0f, 1.0f) * 75;

  // 11.7 Bob, animated angles and the rolls, on top of the settled angles.
  const engine::Vec3 e = camera.localEulerAngles();
  const engine::Vec3 a = cameraAnimation_->animatedAngles;  // pitch, yaw, roll
  const engine::Vec3 b = ironSights_->cameraAngleBob;       // pitch, yaw, roll
  const engine::Vec3& animated = CameraAnglesAnim;
  const float rollRate = frameTime * s.returnSpeedAmt;
  const float pitch = e.x - a.x * b.x * s.deltaAmt + s.deltaAmt * animated.x;
  const float yaw = e.y - a.y * b.y * s.deltaAmt + s.deltaAmt * animated.y;
  const float roll = e.z - a.z * b.z * s.deltaAmt + s.deltaAmt * animated.z  //
                     - 3 * walker_->leanAmount() * rollRate                 // leaning
                     - walker_->sidewaysInput() * s.rollAmt * rollRate      // strafing
                     - ironSights_->sideOffset * s.lookRollAmt * rollRate;  // the weapon's sway
  s.tempCamAngles = engine::Euler(pitch, yaw, roll);
  camera.SetLocalRotation(s.tempCamAngles);
}

}  // namespace camera
