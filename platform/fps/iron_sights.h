#pragma once
// Iron sights: the settings of the first-person view's bob and roll that the camera rig reads,
// and the placing of the view weapon. It sits on the player object.
//
// Every frame it places the view weapon (the player character's weapon object) at its resting
// place, moved towards the sights by the aim, plus the walking bob (sideOffset, raiseOffset), the
// landing dip the camera rig writes (jumpOffset) and the gun sway's offsets. The bob swings the
// weapon while the walker moves on the ground, faster when sprinting and smaller when aiming, and
// settles back when it stops.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class PlayerCharacter;
class WalkerViewState;

class IronSights : public engine::Component {
 public:
  // ---- Scene settings read by the camera rig ----
  // Scale of the camera animation's animated position (x sideways, y up) in the view, m per unit.
  engine::Vec2 cameraPositionBob{0.03f, 0.05f};
  // Scale of the camera animation's animated angles (pitch, yaw, roll) added each frame.
  engine::Vec3 cameraAngleBob{0.08f, 0.04f, 0.08f};
  // Degrees the view rolls at full sideways input, walking and sprinting.
  float walkStrafeRoll = 1.5f;
  float sprintStrafeRoll = 3.0f;
  // Roll of the view per metre of the view weapon's sideways offset, in hundreds of degrees:
  // on land, under water, and in slow motion (scaled by how slow the time runs).
  float lookRoll = 1.0f;
  float underwaterLookRoll = 2.0f;
  float slowMotionLookRoll = 0.5f;
  // Rate (1/s) at which the view's angles return to rest, on land and under water.
  float rollReturnSpeed = 6.0f;
  float underwaterRollReturnSpeed = 2.0f;

  // ---- Scene settings of the view weapon ----
  float bobSide = 0.01f;        // m, sideways swing of the weapon while walking
  float bobRaise = 0.008f;      // m, vertical dip of the weapon while walking
  float bobSpeed = 1.7f;        // walking steps cycles per second
  float sprintBobFactor = 1.5f; // bob speed and size multiplier while sprinting
  engine::Vec3 aimOffset{-0.1f, 0.05f, 0.0f};  // m, the weapon's move onto the eye line when aiming
  float aimSpeed = 6.0f;        // full aims per second

  // ---- Run-time state ----
  float sideOffset = 0;   // m, the view weapon's sideways bob, positive to the right
  float raiseOffset = 0;  // m, the view weapon's vertical bob
  float jumpOffset = 0;   // m, the landing dip, written by the camera rig every frame
  float aimWeight = 0;    // 0 at rest .. 1 fully on the sights

  static void Describe(engine::Describer<IronSights>& d);

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnUpdate() override;

 private:
  void Bob(float deltaTime);
  void PlaceWeapon();

  engine::Ref<PlayerCharacter> character_;
  engine::Ref<WalkerViewState> walker_;
  engine::Ref<engine::SceneObject> weapon_;
  engine::Vec3 restPosition_{0, 0, 0};
  float bobPhase_ = 0;  // cycles
};

}  // namespace fps
