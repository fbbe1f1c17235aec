// CameraControl, the third-person view: behind and above the player at an eased distance,
// turned by the look's angles, pulled in front of obstructions, zoomed while aiming, orbiting
// while the toggle is held or the player stands idle; and the switch back to first person.

#include <algorithm>

#include "camera/camera_control.h"
#include "platform/engine/core/scene_object.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/input_settings.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_body.h"
#include "platform/fps/player_character.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"

namespace camera {
namespace {

// Third person starts at this share of the farthest distance.
constexpr float kEnterZoomShare = 0.65f;
// How much closer than the switch distance the view starts (m), walking and sprinting.
constexpr float kEnterCloser = 0.2f;
constexpr float kEnterCloserSprinting = 0.35f;
// The switch back completes this far (m) beyond the switch distance.
constexpr float kSwitchDoneMargin = 0.2f;
// A new obstruction pulls the camera in at once to within this much (m) of the correction.
constexpr float kPullInLead = 0.5f;
// Metres of zoom per unit of the scroll axis.
constexpr float kScrollZoom = 5;
// After a shot is let go the player counts as busy this long (s).
constexpr float kAfterReleaseBusy = 0.1f;

}  // namespace

void CameraControl::ThirdPersonFrame() {
  CameraControlState& s = state_;

  // 1. Entering third person.
  if (!s.tpState) EnterThirdPerson();

  // 2. The weapon points where the view points; the look leaves the pivot to us.
  weaponObj->transform().SetRotation(MainCamera().rotation());
  mouseLook_->thirdPerson = true;

  // 3. - 6. Angles, distance, look origin and rotation, eased.
  EaseThirdPersonAngles();

  // 7. Backwards along the view, shifted sideways by the offset at the eased distance.
  if (s.smoothedDistance != 0) {
    s.direction = s.camRotation * engine::Vec3{-s.offsetAmt.x / s.smoothedDistance, 0, -1};
  }

  // 8. Switching back, or obstruction and zoom.
  CorrectDistance();

  // 9. - 11. Orbit or follow: which object carries the view.
  engine::Transform& placed = OrbitApplies() ? OrbitMode() : FollowMode();

  // 12. Place it.
  const engine::Vec3 up = Player().up();
  placed.SetPosition(s.camPos + s.direction * (currentDistance + s.smoothedDistance) + up * s.offsetAmt.y);

  // 13. A still player holds the view weapon still.
  if (!walker_->moving()) {
    ironSights_->sideOffset = 0;
    ironSights_->raiseOffset = 0;
  }
}

void CameraControl::EnterThirdPerson() {
  // 1. The view starts close to the head, facing where the pivot faces, and eases out.
  CameraControlState& s = state_;
  fps::MouseLook& look = *mouseLook_;
  look.playerMovedTime = static_cast<float>(runtime().clock().time());
  look.yaw = engine::EulerAngles(Pivot().rotation()).y;
  s.camRotation = Pivot().rotation();
  currentDistance = 0;
  zoomDistance = maxZoom * kEnterZoomShare;
  s.smoothedDistance = tpModeSwitchZoomDist - (walker_->sprinting() ? kEnterCloserSprinting : kEnterCloser);
  gunSway_->SetEnabled(false);
  s.tpState = true;
}

void CameraControl::EaseThirdPersonAngles() {
  const engine::Clock& clock = runtime().clock();
  const float smoothFrame = clock.smoothDeltaTime();
  CameraControlState& s = state_;
  const fps::MouseLook& look = *mouseLook_;
  // 3. The look's angles, pitch within the third-person limits.
  s.horizontal = look.yaw;
  s.vertical = ClampAngle(look.pitch + look.verticalRecoil, verticalMin, verticalMax);
  s.horizontal = ClampAngle(s.horizontal, -360, 360);
  // 4. The distance eases towards the wanted one.
  s.smoothedDistance = engine::Lerp(s.smoothedDistance, zoomDistance, smoothFrame * 9);
  // 5. The look origin, raised with the offset.
  s.targetPos2 = s.camPos + Player().up() * (s.offsetAmt.y * 1.25f);
  // 6. The rotation eases at the same real-time speed in slow motion (the frame guard keeps the
  // time scale above 0).
  const engine::Quat wanted = engine::Euler(-s.vertical, s.horizontal, 0);
  s.camRotation = engine::Slerp(s.camRotation, wanted, smoothFrame * 0.35f * 60 / clock.timeScale());
}

void CameraControl::CorrectDistance() {
  if (state_.tpSwitching) {
    SwitchBackStep();
  } else {
    ObstructionAndZoomStep();
  }
}

void CameraControl::SwitchBackStep() {
  // 8, switching back: the offset blends to the head, the distance closes in, and once close
  // enough first person takes over from the next frame.
  const engine::Clock& clock = runtime().clock();
  const float smoothFrame = clock.smoothDeltaTime();
  CameraControlState& s = state_;
  s.offsetAmt.x = engine::Lerp(s.offsetAmt.x, 0, smoothFrame * 6);
  s.offsetAmt.y = engine::Lerp(s.offsetAmt.y, fpZoomHeadHeight, smoothFrame * 6);
  zoomDistance = tpModeSwitchZoomDist;
  currentDistance = engine::SmoothDamp(currentDistance, 0, s.distanceVelocity, 0.075f, clock.deltaTime());
  if (s.smoothedDistance < tpModeSwitchZoomDist + kSwitchDoneMargin) {
    s.smoothedDistance = 0;
    s.targetDistance = 0;
    currentDistance = 0;
    zoomDistance = 0;
    if (fps::PlayerBody* body = playerBody.get()) body->thirdPersonSwitchTime = static_cast<float>(clock.time());
    thirdPersonActive = false;
    s.tpSwitching = false;
  }
}

void CameraControl::ObstructionAndZoomStep() {
  const engine::Clock& clock = runtime().clock();
  const float smoothFrame = clock.smoothDeltaTime();
  const float now = static_cast<float>(clock.time());
  CameraControlState& s = state_;
  // 8.1 - 8.2 A new obstruction pulls the camera in at once, a cleared one lets it go smoothly.
  s.targetDistance = AdjustLineOfSight(s.targetPos2, s.direction);
  const float eased = engine::SmoothDamp(currentDistance, s.targetDistance, s.distanceVelocity, 0.15f, clock.deltaTime());
  currentDistance = std::min(s.targetDistance + kPullInLead, eased);
  // 8.3 The offset eases to the scene's.
  s.offsetAmt.x = engine::Lerp(s.offsetAmt.x, offset.x, smoothFrame * 6);
  s.offsetAmt.y = engine::Lerp(s.offsetAmt.y, offset.y, smoothFrame * 6);
  // 8.4 Zoom: close in while aiming a ready weapon, scroll while orbiting.
  if (Aiming()) {
    if (!s.zoomState) {
      s.zoomState = true;
      s.previousZoomDist = zoomDistance;
    }
    const bool ready = weapon_ == nullptr ||
                       (now > weaponSet_->lastSwitchTime + weapon_->readyTime && weapon_->meleeSwingDelay() == 0);
    if (ready) zoomDistance = minZoom;
    return;
  }
  if (s.zoomState) {
    s.zoomState = false;
    zoomDistance = s.previousZoomDist;
  }
  if (rotating) {
    const float scroll = touch::Input(runtime()).axis(touch::Axis::ScrollWheel);
    zoomDistance = std::clamp(zoomDistance - kScrollZoom * scroll, minZoom, maxZoom);
  }
}

bool CameraControl::OrbitApplies() const {
  // 9. Orbit while the toggle is held, or while the player stands idle.
  if (rotating) return true;
  const fps::InputSettings& input = *input_;
  const float now = static_cast<float>(runtime().clock().time());
  const bool released = weapon_ == nullptr || weapon_->releaseTime + kAfterReleaseBusy <= now;
  return input.movementInput.x == 0 && input.movementInput.y == 0 && !input.fireHeld && !input.grenadeHeld &&
         !input.meleePressed && released && !weaponSet_->offhandThrowActive && !constantLooking && !Aiming();
}

engine::Transform& CameraControl::OrbitMode() {
  // 10. The main camera itself circles the player; the pivot stays where follow mode left it.
  CameraControlState& s = state_;
  const fps::InputSettings& input = *input_;
  if (s.angleState) {
    Pivot().SetRotation(MainCamera().rotation());
    s.angleState = false;
  }
  if (rotating && (input.movementInput.x != 0 || input.movementInput.y != 0)) {
    s.rotated = true;
    s.idleRotating = false;
  } else {
    s.idleRotating = true;
  }
  // Orbiting never turns the body with the look; `rotated` re-syncs the yaw when follow resumes.
  mouseLook_->idleRotate = true;
  MainCamera().SetRotation(s.camRotation);
  return MainCamera();
}

engine::Transform& CameraControl::FollowMode() {
  // 11. The pivot carries the view and the camera rides on it.
  CameraControlState& s = state_;
  if (!s.angleState) {
    if (s.rotated) {
      mouseLook_->yaw = engine::EulerAngles(Pivot().rotation()).y;
      s.rotated = false;
    }
    MainCamera().SetPositionAndRotation(Pivot().position(), Pivot().rotation());
    s.angleState = true;
  }
  s.idleRotating = false;
  mouseLook_->idleRotate = false;
  Pivot().SetRotation(s.camRotation);
  return Pivot();
}

}  // namespace camera
