// CameraControl: start-up, its two helpers, and the steps of the frame that serve both views.
// The views themselves are in first_person.cpp and third_person.cpp.

#include "camera/camera_control.h"

#include "camera/aim_zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/animation/animator.h"
#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/camera_animation.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/input_settings.h"
#include "platform/fps/iron_sights.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_body.h"
#include "platform/fps/player_character.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/weapon_set.h"
#include "platform/fps/world_recenter.h"

namespace camera {
namespace {

// Objects with these tags never pull the third-person camera in (doors, pick-ups, decals).
constexpr const char* kSeeThroughTags[] = {"Usable", "NoHitMark"};
// Below this length a view direction has no direction.
constexpr float kNoDirection = 1e-5f;
// For this long after a teleport (s) the follow point is not smoothed and the dip is not shown.
constexpr float kAfterMoveTime = 0.75f;
// A fall shorter than this (m) without a jump still counts as standing on the ground.
constexpr float kGroundedFall = 1.25f;
// Smooth time (s) of the follow point while the player is not where the framework keeps it.
constexpr float kUnsettledSmoothTime = 0.01f;

template <class T>
T* Need(engine::SceneObject* object, std::string& missing, const std::string& what) {
  T* found = object ? object->GetComponent<T>() : nullptr;
  if (!found && missing.empty()) missing = what;
  return found;
}

std::string On(const engine::SceneObject& object) { return " on '" + object.path() + "'"; }

}  // namespace

// ---- Start-up ------------------------------------------------------------------------------

void CameraControl::OnCreated() {
  std::string missing;
  ready_ = FindReferences(missing);
  if (!ready_) {
    runtime().log().Error("CameraControl on '" + object().path() + "' stays off: " + missing);
    return;
  }
  // 10. Distances start at zero; the offset starts where the scene sets it.
  zoomDistance = 0;
  currentDistance = 0;
  state_.offsetAmt = offset;
}

bool CameraControl::FindReferences(std::string& missing) {
  // 1. Own transform, the player, the main camera.
  engine::SceneObject* player = playerObj.get();
  if (!player) {
    missing = "playerObj is not set";
    return false;
  }
  mainCameraObj = runtime().MainCameraObject();
  if (!mainCameraObj) {
    missing = "no active object is tagged \"MainCamera\"";
    return false;
  }
  // 2. The player character and the weapon object it names.
  character_ = Need<fps::PlayerCharacter>(player, missing, "no PlayerCharacter" + On(*player));
  if (character_) {
    weaponObj = character_->weaponObject;
    if (!weaponObj && missing.empty()) missing = "the PlayerCharacter" + On(*player) + " names no weaponObject";
  }
  // 3. The look, on the camera pivot (the parent).
  engine::SceneObject* pivot = transform().parent() ? &transform().parent()->object() : nullptr;
  if (!pivot && missing.empty()) missing = "the camera has no parent to act as its pivot";
  mouseLook_ = Need<fps::MouseLook>(pivot, missing, pivot ? "no MouseLook" + On(*pivot) : "");
  // 4. Gun sway on the weapon object.
  engine::SceneObject* weapon = weaponObj.get();
  gunSway_ = Need<fps::GunSway>(weapon, missing, weapon ? "no GunSway" + On(*weapon) : "");
  // 5. The walker and the iron sights.
  walker_ = Need<fps::WalkerViewState>(player, missing, "no WalkerViewState" + On(*player));
  ironSights_ = Need<fps::IronSights>(player, missing, "no IronSights" + On(*player));
  // 6. The camera animation, on the pivot.
  cameraAnimation_ = Need<fps::CameraAnimation>(pivot, missing, pivot ? "no CameraAnimation" + On(*pivot) : "");
  // 7. The weapon set and the input settings.
  weaponSet_ = Need<fps::WeaponSet>(weapon, missing, weapon ? "no WeaponSet" + On(*weapon) : "");
  input_ = Need<fps::InputSettings>(player, missing, "no InputSettings" + On(*player));
  // 8. World recenter, optional.
  worldRecenter_ = player->GetComponent<fps::WorldRecenter>();
  // 9. The camera animation controller, on this object.
  animator_ = Need<engine::Animator>(&object(), missing, "no Animator" + On(object()));
  return missing.empty();
}

bool CameraControl::ReferencesAlive() const {
  return playerObj && mainCameraObj && weaponObj && character_ && walker_ && ironSights_ && input_ && mouseLook_ &&
         cameraAnimation_ && weaponSet_ && gunSway_ && animator_ && transform().parent();
}

// ---- Helpers ---------------------------------------------------------------------------------

float CameraControl::ClampAngle(float angle, float min, float max) {
  return std::clamp(std::fmod(angle, 360.0f), min, max);
}

float CameraControl::AdjustLineOfSight(const engine::Vec3& target, const engine::Vec3& direction) const {
  // 1. The sweep; an empty mask or no direction meets nothing.
  if (clipMask == 0 || glm::length(direction) < kNoDirection || zoomDistance <= 0) return 0;
  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  if (!physics) return 0;
  const std::optional<engine::PhysicsHit> hit =
      physics->SphereCast(target, sphereSizeTpCol, engine::Normalized(direction), zoomDistance, clipMask);
  // 2. Nothing in the way.
  if (!hit) return 0;
  // 3. Some objects never pull the camera in.
  if (hit->object) {
    for (const char* tag : kSeeThroughTags) {
      if (hit->object->CompareTag(tag)) return 0;
    }
  }
  // 4. Stop in front of the hit.
  return hit->distance - zoomDistance + rayTestPadding;
}

// ---- The frame -------------------------------------------------------------------------------

void CameraControl::OnLateUpdate() {
  if (!ready_ || !ReferencesAlive()) return;
  // 1. Frame guard: a paused or empty frame moves nothing but the dip.
  if (FrameCanMove()) {
    // 2. The weapon in hand for this frame.
    weapon_ = weaponSet_->CurrentWeapon();
    HandleCameraToggle();           // 3
    HandleScopeSwitch();            // 4
    ResetFinishedAnimatedAngles();  // 5
    FollowPlayer();                 // 6, 7
    EaseEyeHeight();                // 8
    EaseStanceOffset();             // 9
    PlaceBasePoint();               // 10
    // 11. The view.
    if (thirdPersonActive) {
      ThirdPersonFrame();
    } else {
      FirstPersonFrame();
    }
  }
  LandingDip();  // 12
}

bool CameraControl::FrameCanMove() const {
  const engine::Clock& clock = runtime().clock();
  return clock.timeScale() > 0 && clock.deltaTime() > 0 && clock.smoothDeltaTime() > 0 && clock.time() > 0;
}

bool CameraControl::Aiming() const { return character_->aiming; }

void CameraControl::HandleCameraToggle() {
  // 3. The camera toggle: a press enters third person at once; a tap in third person goes back
  // to first person; holding it in third person orbits.
  if (!allowThirdPerson) return;
  const float now = static_cast<float>(runtime().clock().time());
  const float frameTime = runtime().clock().deltaTime();
  const fps::InputSettings& input = *input_;
  CameraControlState& s = state_;
  // 3.1 The press.
  if (input.cameraTogglePressed) {
    tpPressTime = now;
    s.tpPressState = false;
    if (!thirdPersonActive) {
      s.tpPressState = true;  // consumed: its release must not switch back
      thirdPersonActive = true;
    }
  }
  // 3.2 The release (and every frame the button is up).
  if (!input.cameraToggleHeld) {
    const bool tap = now < tpPressTime + 30 * frameTime && !s.tpPressState;
    if (tap) {
      if (!thirdPersonActive) {
        thirdPersonActive = true;
      } else if (allowFirstPerson && !s.tpSwitching) {
        s.tpSwitching = true;
      }
    }
    rotating = false;
    if (s.idleRotating) s.rotated = false;
    s.tpPressState = true;
  }
  // 3.3 Held: free orbit after a moment, unless aiming.
  if (input.cameraToggleHeld && now > tpPressTime + 0.2f && !Aiming()) rotating = true;
}

void CameraControl::HandleScopeSwitch() {
  // 4. A scoped weapon aimed in third person looks through its sights in first person.
  CameraControlState& s = state_;
  if (!weapon_ || !weapon_->firstPersonAimInThirdPerson) {
    s.tpScopeState = false;
    return;
  }
  const float now = static_cast<float>(runtime().clock().time());
  if (Aiming() && thirdPersonActive && weaponSet_->lastSwitchTime + weapon_->readyTime < now) {
    thirdPersonActive = false;
    s.tpScopeState = true;
  }
  if (s.tpScopeState && !Aiming()) {
    s.tpScopeState = false;
    thirdPersonActive = true;
  }
}

void CameraControl::ResetFinishedAnimatedAngles() {
  // 5. Animated angles last as long as the camera's current animation.
  if (animator_->CurrentState().normalizedTime > 0.99f) CameraAnglesAnim = {0, 0, 0};
}

bool CameraControl::PlayerSettled() const {
  // Where the framework keeps the player: at the top of the scene with the root-removal option,
  // directly under the walker's main object without it.
  const engine::Transform* parent = Player().parent();
  if (character_->removeRootOnStart) return parent == nullptr;
  const engine::SceneObject* mainObject = walker_->mainObject.get();
  return mainObject ? parent == &mainObject->transform() : parent == nullptr;
}

void CameraControl::FollowPlayer() {
  const engine::Clock& clock = runtime().clock();
  const float now = static_cast<float>(clock.time());
  CameraControlState& s = state_;
  const engine::Vec3 player = Player().position();
  // 6. The follow target; first person follows the head's lean.
  s.targetPos = thirdPersonActive ? player : player + Player().right() * walker_->leanOffset();
  // 7. The smooth time.
  float smoothTime = 0;
  const fps::WorldRecenter* recenter = worldRecenter_.get();
  if (recenter && now < recenter->lastRecenterTime + clock.timeScale() * 0.1f) {
    s.tempLerpPos = player;  // the point jumps with the recentered world
    smoothTime = lerpSpeedAmt;
  } else if (now < movingTime + kAfterMoveTime) {
    lerpSpeedAmt = 0;  // follows a teleport at once
    smoothTime = 0;
  } else {
    const float goal = PlayerSettled() ? camSmoothSpeed : kUnsettledSmoothTime;
    lerpSpeedAmt = engine::MoveTowards(lerpSpeedAmt, goal, clock.deltaTime());
    smoothTime = lerpSpeedAmt;
  }
  s.tempLerpPos = engine::SmoothDamp(s.tempLerpPos, s.targetPos, s.dampVel, smoothTime, clock.smoothDeltaTime());
}

void CameraControl::EaseEyeHeight() {
  // 8. The eyes follow a change of stance smoothly.
  CameraControlState& s = state_;
  s.dampOrg = engine::SmoothDamp(s.dampOrg, walker_->eyeHeight(), s.dampVelocity, walker_->eyeHeightSmoothTime,
                                 runtime().clock().smoothDeltaTime());
}

void CameraControl::EaseStanceOffset() {
  // 9. The third-person base point sinks or rises with the stance.
  CameraControlState& s = state_;
  const fps::WalkerViewState& walker = *walker_;
  float factor = 0;
  if (walker.crouched() && walker.moving()) {
    factor = 0.5f;
  } else if (walker.prone()) {
    factor = -0.7f;
  } else if (walker.swimming && Aiming()) {
    factor = -0.3f;
  }
  s.stancePos = factor * s.offsetAmt.y;
  s.stancePosAmt = engine::Lerp(s.stancePosAmt, s.stancePos, runtime().clock().deltaTime() * 4);
}

void CameraControl::PlaceBasePoint() {
  // 10. The camera base point.
  CameraControlState& s = state_;
  if (thirdPersonActive) {
    s.camPos = s.tempLerpPos + Player().up() * s.stancePosAmt;
    return;
  }
  const engine::Vec2 animated = cameraAnimation_->animatedPosition;
  const engine::Vec2 bob = ironSights_->cameraPositionBob;
  s.camPos = s.tempLerpPos + Player().right() * (animated.x * bob.x) + engine::kUp * (s.dampOrg + animated.y * bob.y);
}

void CameraControl::LandingDip() {
  // 12. The view weapon sinks and rises again when the player lands.
  const engine::Clock& clock = runtime().clock();
  const float now = static_cast<float>(clock.time());
  CameraControlState& s = state_;
  const fps::WalkerViewState& walker = *walker_;
  // 12.1 A landing starts a dip.
  const bool grounded = walker.fallingDistance < kGroundedFall && !walker.jumping;
  if (grounded) {
    if (!s.landState) {
      s.landStartTime = now;
      s.landState = true;
    }
  } else if (s.landState && s.landStartTime + landTime < now) {
    s.landState = false;
  }
  // 12.2 Down for the first half, up for the second; a long frame counts as 0.1 s.
  if (now < s.landStartTime + landTime) {
    const float step = landAmt * std::min(0.1f, clock.deltaTime());
    if (now > s.landStartTime + landTime * 0.5f) {
      s.landValue += step;
    } else {
      s.landValue -= step;
    }
  } else {
    s.landValue = 0;
  }
  // 12.3 Less of it on the sights.
  s.gunDown = s.landValue * (Aiming() ? 0.1f : 0.3f);
  // 12.4 Not right after a teleport.
  ironSights_->jumpOffset = movingTime + kAfterMoveTime < now ? s.gunDown : 0.0f;
}

// ---- Description and registration ------------------------------------------------------------

void CameraControl::Describe(engine::Describer<CameraControl>& d) {
  d.Inherit<fps::CameraRig>();
  d.Field("allowThirdPerson", &CameraControl::allowThirdPerson);
  d.Field("allowFirstPerson", &CameraControl::allowFirstPerson);
  d.Field("offset", &CameraControl::offset);
  d.Field("minZoom", &CameraControl::minZoom);
  d.Field("maxZoom", &CameraControl::maxZoom);
  d.Field("verticalMin", &CameraControl::verticalMin);
  d.Field("verticalMax", &CameraControl::verticalMax);
  d.Field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol);
  d.Field("rayTestPadding", &CameraControl::rayTestPadding);
  d.Field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight);
  d.Field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist);
  d.Field("clipMask", &CameraControl::clipMask);
}

void RegisterCameraComponents() {
  fps::RegisterFpsComponents();
  engine::TypeRegistry::Instance().Register<CameraControl>("CameraControl");
  engine::TypeRegistry::Instance().Register<AimZoom>("AimZoom");
}

}  // namespace camera
