#pragma once
// The camera rig as the framework sees it: the fields of the game's camera rig that framework
// components read and write. The rig itself (placing the view every frame) is the game's and
// derives from this; framework code reaches it through the main camera, never by including the
// game.
//
// Written by framework components:
//   movingTime        the player mover, when it teleports the player
//   constantLooking   the player body, every frame
//   viewUnderwater    the water volumes, when the underwater view starts and stops
//   CameraAnglesAnim  the camera's animation clips (nothing in code); the rig zeroes it
//   playerBody        the player body, when it starts
// Read by framework components and the NPCs: everything else below.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class PlayerBody;

class CameraRig : public engine::Component {
 public:
  // ---- Scene settings ----
  engine::Ref<engine::SceneObject> playerObj;  // the player the rig follows; must be set
  // The view: true is third person. The scene's value is the view the level starts in; the rig
  // changes it as the player switches. Default false.
  bool thirdPersonActive = false;
  // Smooth time (s) of the follow point once the player is settled. Default 0.075.
  float camSmoothSpeed = 0.075f;

  // ---- Written by framework components ----
  // Game time (s) of the last teleport of the player: for 0.75 s after it the follow point is not
  // smoothed and the landing dip leaves the view weapon alone. Default 0.
  float movingTime = 0;
  // True forbids the idle orbit of the third-person view. Default false.
  bool constantLooking = false;
  // The view is under water: the first-person view uses the underwater roll settings.
  bool viewUnderwater = false;
  // Animated angle offsets (pitch, yaw, roll; degrees) added to the first-person view each frame.
  engine::Vec3 CameraAnglesAnim{0, 0, 0};
  // The player body component, when the player has one; receives the time the view last came
  // back to first person.
  engine::Ref<PlayerBody> playerBody;

  // ---- Run-time state others read (the rig writes it) ----
  engine::Ref<engine::SceneObject> weaponObj;       // the player's weapon object
  engine::Ref<engine::SceneObject> mainCameraObj;   // the object tagged "MainCamera"
  bool rotating = false;       // the camera toggle is held for free orbit
  float zoomDistance = 0;      // wanted third-person distance, m
  float currentDistance = 0;   // eased pull-in in front of obstructions, m (zero or negative)
  float lerpSpeedAmt = 0;      // current smooth time of the follow point, s
  float tpPressTime = 0;       // game time of the last press of the camera toggle, s

  // The main camera's transform: the one the rig found at its start, else the rig's own (a rig
  // sits on the main camera).
  engine::Transform* mainCameraTransform() const;

  // The rig on the active main camera (the object tagged "MainCamera"), or null.
  static CameraRig* OfMainCamera(const engine::Runtime& runtime);

  static void Describe(engine::Describer<CameraRig>& d);
};

}  // namespace fps
