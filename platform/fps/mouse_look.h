#pragma once
// The look: turns the camera pivot from the look axes ("Mouse X", "Mouse Y") of the touch input.
// It sits on the camera pivot, the main camera's parent.
//
// Every frame (not while the game is paused at time scale 0):
//   - yaw grows with "Mouse X" and pitch with "Mouse Y", `sensitivity` degrees per unit; pitch
//     stays within [minimumPitch, maximumPitch]; positive pitch looks up;
//   - recoil kicks (AddRecoil) settle back to 0 at `recoilRecoverySpeed`;
//   - the stored rotations are rebuilt: yaw about the world's up axis, pitch about the right axis;
//   - first person (thirdPerson clear): the pivot turns to baseRotation * yaw * pitch, and the
//     player's body faces the look's yaw;
//   - third person (thirdPerson set by the camera rig): the rig turns the pivot from yaw and
//     pitch itself; the body turns with the look only while not orbiting idle (idleRotate).
// The camera rig switches the component off and on and rewrites its angles when the view
// comes back to first person.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class MouseLook : public engine::Component {
 public:
  // ---- Scene settings ----
  float sensitivity = 2;       // degrees per unit of the look axes. Default 2.
  // Run-time factor on the look (a magnified aim turns slower); 1 is the plain look.
  float lookScale = 1;
  float minimumPitch = -85;    // degrees, lowest look (down). Default -85.
  float maximumPitch = 85;     // degrees, highest look (up). Default 85.
  float recoilRecoverySpeed = 12;  // degrees per second that a recoil kick settles. Default 12.
  // The object that faces where the player looks (the player object). Empty: the camera rig's
  // player, when there is a rig.
  engine::Ref<engine::SceneObject> body;

  // ---- Run-time state ----
  float yaw = 0;               // degrees about the world's up axis, 0 faces +z
  float pitch = 0;             // degrees, positive looks up
  float verticalRecoil = 0;    // degrees added to pitch by weapon kick, settling to 0
  float horizontalRecoil = 0;  // degrees added to yaw by weapon kick, settling to 0
  float horizontalDelta = 0;   // degrees the yaw turned this frame by the look axis
  float verticalDelta = 0;     // degrees the pitch turned this frame by the look axis
  engine::Quat yawRotation = engine::kIdentity;
  engine::Quat pitchRotation = engine::kIdentity;
  engine::Quat baseRotation = engine::kIdentity;  // the look's angles are measured from this
  float playerMovedTime = 0;   // game time (s) at which the view last switched between the views
  bool thirdPerson = false;    // the third-person rig places and turns the pivot
  bool idleRotate = false;     // the third-person view orbits an idle player

  // A weapon's kick: degrees up and to the right.
  void AddRecoil(float up, float right);
  // The look's rotation from the stored rotations: baseRotation * yaw * pitch.
  engine::Quat LookRotation() const { return baseRotation * yawRotation * pitchRotation; }

  static void Describe(engine::Describer<MouseLook>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;
};

}  // namespace fps
