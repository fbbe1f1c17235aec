#pragma once
// CameraControl: the player's camera rig, on the main camera of the gameplay scene. Every frame
// it places and turns the main camera and its parent, the camera pivot, so that the view follows
// the player: from the eyes (first person) or from behind and above (third person, following or
// orbiting, with zoom and a pull-in in front of obstructions). It writes back into the
// framework's camera-side components: the landing dip and bob offsets of the view weapon, the
// look's angles and view flags, and whether the gun sway runs.
//
// The scene layout it expects:
//   - the main camera carries CameraControl and an Animator (the camera animation controller);
//   - its parent, the camera pivot, carries MouseLook and CameraAnimation;
//   - playerObj carries PlayerCharacter (naming the weapon object), WalkerViewState,
//     IronSights, InputSettings and, optionally, WorldRecenter;
//   - the weapon object carries WeaponSet and GunSway.
// Every one of these but WorldRecenter is required. A scene that lacks one gets one error line
// naming what is missing, and the rig stays off.
//
// The update runs after every component's per-frame hook (late update), so the look, the input
// and the walker of the same frame are what it sees.
//
// Sources: camera_control.cpp (start-up, helpers, the steps both views share, landing dip),
// first_person.cpp, third_person.cpp.

#include <string>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"
#include "platform/fps/camera_rig.h"

namespace engine {
class Animator;
}

namespace fps {
class CameraAnimation;
class GunSway;
class InputSettings;
class IronSights;
class MouseLook;
class PlayerCharacter;
class WalkerViewState;
class WeaponBehavior;
class WeaponSet;
class WorldRecenter;
}  // namespace fps

namespace camera {

// The rig's working state. Only the rig writes it; others read it through state().
struct CameraControlState {
  // Mode.
  bool tpState = false;       // the third-person set-up has run (the first-person one is owed)
  bool tpSwitching = false;   // blending back to first person
  bool tpScopeState = false;  // first person forced by aiming a scoped weapon
  bool tpPressState = true;   // the current press of the camera toggle has been consumed
  // Orbit.
  bool idleRotating = false;  // orbiting without movement input
  bool rotated = false;       // the player moved while orbiting: the look yaw must be re-synchronised
  bool angleState = false;    // true in follow mode (the pivot carries the view), false in orbit
  // Third-person angles, degrees, and the eased view rotation.
  float horizontal = 0;
  float vertical = 0;
  engine::Quat camRotation = engine::kIdentity;
  // Third-person distances, m.
  float previousZoomDist = 0;  // the distance to restore after aiming
  bool zoomState = false;      // aiming has stored previousZoomDist
  float smoothedDistance = 0;  // the eased distance
  float targetDistance = 0;    // the last obstruction correction (zero or negative)
  float distanceVelocity = 0;  // velocity state of the correction's smoothing
  // Positions, world space.
  engine::Vec3 targetPos{1, 1, 1};    // the follow target
  engine::Vec3 tempLerpPos{1, 1, 1};  // the smoothed follow point
  engine::Vec3 dampVel{0, 0, 0};      // velocity state of the follow smoothing
  engine::Vec3 camPos{0, 0, 0};       // the camera base point
  engine::Vec3 targetPos2{0, 0, 0};   // origin of the obstruction sweep
  engine::Vec3 direction{0, 0, -1};   // third-person view direction, not unit length
  engine::Vec2 offsetAmt{0, 0};       // current third-person offset (sideways, up), eased to offset
  // Eye height and stance offset, m.
  float dampOrg = 0;        // eased eye height above the player
  float dampVelocity = 0;   // its velocity state
  float stancePos = 0;      // stance offset of the third-person base point
  float stancePosAmt = 0;   // its eased value
  // First-person angles.
  float returnSpeedAmt = 0;  // 1/s, rate at which the view angles return to rest
  float rollAmt = 0;         // degrees of roll at full sideways input
  float lookRollAmt = 0;     // roll per metre of the view weapon's sideways offset
  float deltaAmt = 0;        // frame time clamped to [0, 1] x 75
  engine::Quat tempCamAngles = engine::kIdentity;  // the last local rotation given to the camera
  // Landing dip.
  bool landState = false;    // grounded since the current dip began
  float landStartTime = 0;   // game time the current dip began, s
  float landValue = 0;       // the dip, m (negative sinks the weapon)
  float gunDown = 0;         // the dip as applied to the view weapon, m
};

class CameraControl final : public fps::CameraRig {
 public:
  // ---- Scene settings (besides those of CameraRig) ----
  bool allowThirdPerson = true;      // false ignores the camera toggle
  bool allowFirstPerson = true;      // a tap in third person may switch back to first person
  engine::Vec2 offset{0, 0};         // third-person offset from the player, m: sideways (positive
                                     // shifts the camera to the left of its view), upwards
  float minZoom = 1.45f;             // nearest third-person distance, m; also the aiming distance
  float maxZoom = 10;                // farthest third-person distance, m; 0.65 x it on entering
  float verticalMin = -25;           // lowest third-person pitch, degrees
  float verticalMax = 85;            // highest third-person pitch, degrees
  float sphereSizeTpCol = 0.3f;      // radius of the obstruction sweep, m
  float rayTestPadding = -0.5f;      // added to the obstruction distance, m
  float fpZoomHeadHeight = 1.27f;    // vertical offset blended to while switching back, m
  float tpModeSwitchZoomDist = 0.65f;  // distance held while switching back, m
  engine::LayerMask clipMask = 0;    // layers that obstruct the third-person camera; 0 none

  // ---- Fixed tunables ----
  static constexpr float landTime = 0.35f;  // s, length of the landing dip
  static constexpr float landAmt = 1.0f;    // per second, speed of the landing dip

  // The angle reduced by the remainder of division by 360 that keeps its sign, then clamped to
  // [min, max]: ClampAngle(725, -360, 360) is 5, ClampAngle(400, -25, 85) is 40.
  static float ClampAngle(float angle, float min, float max);

  // The zero or negative change of camera distance that keeps the third-person camera in front
  // of obstructions: a sphere of sphereSizeTpCol swept from `target` along `direction` (its
  // length ignored) for zoomDistance on clipMask. 0 when nothing is hit, when the first hit's
  // object is tagged "Usable" or "NoHitMark", or for a (near) zero direction; otherwise hit
  // distance - zoomDistance + rayTestPadding.
  float AdjustLineOfSight(const engine::Vec3& target, const engine::Vec3& direction) const;

  // The start-up lookups found everything required; the rig runs.
  bool ready() const { return ready_; }
  const CameraControlState& state() const { return state_; }

  static void Describe(engine::Describer<CameraControl>& d);

 protected:
  void OnCreated() override;
  void OnLateUpdate() override;

 private:
  // Start-up (camera_control.cpp).
  bool FindReferences(std::string& missing);
  bool ReferencesAlive() const;

  // The steps both views share (camera_control.cpp).
  bool FrameCanMove() const;
  void HandleCameraToggle();
  void HandleScopeSwitch();
  void ResetFinishedAnimatedAngles();
  void FollowPlayer();
  bool PlayerSettled() const;
  void EaseEyeHeight();
  void EaseStanceOffset();
  void PlaceBasePoint();
  void LandingDip();
  bool Aiming() const;

  // First person (first_person.cpp).
  void FirstPersonFrame();
  void LeaveThirdPerson();
  void ChooseRollSettings();
  void TurnFirstPersonView();

  // Third person (third_person.cpp).
  void ThirdPersonFrame();
  void EnterThirdPerson();
  void EaseThirdPersonAngles();
  void CorrectDistance();
  void SwitchBackStep();
  void ObstructionAndZoomStep();
  bool OrbitApplies() const;
  engine::Transform& OrbitMode();
  engine::Transform& FollowMode();

  engine::Transform& Pivot() const { return *transform().parent(); }
  engine::Transform& Player() const { return playerObj->transform(); }
  engine::Transform& MainCamera() const { return *mainCameraTransform(); }

  CameraControlState state_;
  bool ready_ = false;

  // Found at start-up.
  engine::Ref<fps::PlayerCharacter> character_;
  engine::Ref<fps::WalkerViewState> walker_;
  engine::Ref<fps::IronSights> ironSights_;
  engine::Ref<fps::InputSettings> input_;
  engine::Ref<fps::WorldRecenter> worldRecenter_;  // optional
  engine::Ref<fps::MouseLook> mouseLook_;
  engine::Ref<fps::CameraAnimation> cameraAnimation_;
  engine::Ref<fps::WeaponSet> weaponSet_;
  engine::Ref<fps::GunSway> gunSway_;
  engine::Ref<engine::Animator> animator_;

  // This frame's weapon in hand (step 2), null between guns.
  fps::WeaponBehavior* weapon_ = nullptr;
};

// Registers CameraControl and the framework's camera-side components. Idempotent.
void RegisterCameraComponents();

}  // namespace camera
