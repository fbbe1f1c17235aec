#include "platform/fps/player_locomotion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/touch/touch_input.h"

namespace fps {
namespace {

// Forward stick travel above this counts as running forward for the sprint (a resting thumb
// does not).
constexpr float kForwardInput = 0.05f;
// Below this a direction on the ground has no direction (the player looks straight up or down).
constexpr float kNoDirection = 1e-5f;

// A world axis flattened onto the ground, unit length; `fallback` when it points straight up.
engine::Vec3 Flat(const engine::Vec3& axis, const engine::Vec3& fallback) {
  const engine::Vec3 flat{axis.x, 0, axis.z};
  const float length = glm::length(flat);
  return length > kNoDirection ? flat / length : fallback;
}

}  // namespace

void PlayerLocomotion::OnCreated() {
  capsule_ = GetComponent<engine::CharacterController>();
  walker_ = GetComponent<PlayerWalker>();
  stance_ = GetComponent<WalkerStance>();
  view_ = GetComponent<WalkerViewState>();
  character_ = GetComponent<PlayerCharacter>();
  lastPosition_ = transform().position();
}

float PlayerLocomotion::CurrentTopSpeed() const {
  if (const WalkerStance* stance = stance_.get()) {
    if (stance->prone) return proneSpeed;
    if (stance->crouched) return crouchSpeed;
  }
  const PlayerWalker* walker = walker_.get();
  if (walker && walker->sprintActive && walker->movementInput.y > kForwardInput) return sprintSpeed;
  return walkSpeed;
}

engine::Vec3 PlayerLocomotion::HorizontalVelocity() const {
  const PlayerWalker* walker = walker_.get();
  if (!walker) return {0, 0, 0};
  engine::Vec2 input = walker->movementInput;
  // A diagonal stick is no faster than a straight one.
  const float travel = glm::length(input);
  if (travel > 1) input /= travel;
  const engine::Vec3 forward = Flat(transform().forward(), engine::kForward);
  const engine::Vec3 right = Flat(transform().right(), engine::Vec3{forward.z, 0, -forward.x});
  return (right * input.x + forward * input.y) * CurrentTopSpeed();
}

bool PlayerLocomotion::WantsJump() const {
  if (character_ && character_->dead()) return false;
  return touch::Input(runtime()).pressed(touch::Button::Jump);
}

bool PlayerLocomotion::Swimming() const {
  const WalkerViewState* view = view_.get();
  return view && view->swimming && !(character_ && character_->dead());
}

engine::Vec3 PlayerLocomotion::SwimVelocity(float deltaTime) const {
  const PlayerWalker* walker = walker_.get();
  engine::Vec2 input = walker ? walker->movementInput : engine::Vec2{0, 0};
  const float travel = glm::length(input);
  if (travel > 1) input /= travel;
  // The stroke goes where the eyes look; without a camera, level with the body.
  const CameraRig* rig = CameraRig::OfMainCamera(runtime());
  const engine::Transform* eyes = rig ? rig->mainCameraTransform() : nullptr;
  const engine::Vec3 look = eyes ? eyes->forward() : Flat(transform().forward(), engine::kForward);
  const engine::Vec3 right = Flat(eyes ? eyes->right() : transform().right(), engine::Vec3{look.z, 0, -look.x});
  engine::Vec3 stroke = (right * input.x + look * input.y) * swimSpeed;

  const touch::TouchInput& controls = touch::Input(runtime());
  const float upDown = (controls.held(touch::Button::Jump) ? 1.0f : 0.0f) - (controls.held(touch::Button::Crouch) ? 1.0f : 0.0f);
  stroke.y += upDown * swimSpeed;
  // Nobody swimming down floats back up.
  if (stroke.y >= 0 && upDown <= 0) stroke.y = std::max(stroke.y, floatSpeed);
  // Never above floating: the surface holds the player there.
  const float floatHeight = view_->waterSurface - floatDepth;
  const float room = (floatHeight - transform().position().y) / deltaTime;
  stroke.y = std::min(stroke.y, std::max(room, -swimSpeed * 2));
  return stroke;
}

void PlayerLocomotion::UpdateVerticalSpeed(engine::CharacterController& capsule, float deltaTime) {
  if (capsule.isGrounded()) {
    // Standing ends any fall; a jump leaves from here.
    velocity_.y = 0;
    if (WantsJump()) {
      velocity_.y = jumpSpeed;
      if (WalkerViewState* view = view_.get()) view->jumping = true;
      return;
    }
  }
  velocity_.y = std::max(velocity_.y - gravity * deltaTime, -terminalSpeed);
}

void PlayerLocomotion::OnUpdate() {
  engine::CharacterController* capsule = capsule_.get();
  const float deltaTime = runtime().clock().deltaTime();
  // Paused (time scale 0): the player stays exactly where it is.
  if (!capsule || deltaTime <= 0) return;

  // 1. Someone else put the player here: the old fall does not carry over.
  if (transform().position() != lastPosition_) velocity_ = {0, 0, 0};

  // 2. In the water the stroke is all there is.
  if (Swimming()) {
    velocity_ = SwimVelocity(deltaTime);
    capsule->Move(velocity_ * deltaTime);
    lastPosition_ = transform().position();
    return;
  }

  // 3. Where the controls and the stance send the player, and what gravity and a jump add.
  const engine::Vec3 horizontal = HorizontalVelocity();
  velocity_.x = horizontal.x;
  velocity_.z = horizontal.z;
  UpdateVerticalSpeed(*capsule, deltaTime);

  // 4. The capsule takes what the level allows.
  const uint32_t flags = capsule->Move(velocity_ * deltaTime);
  if ((flags & engine::kCollidedAbove) && velocity_.y > 0) velocity_.y = 0;
  if (capsule->isGrounded() && velocity_.y < 0) velocity_.y = 0;
  lastPosition_ = transform().position();
}

void PlayerLocomotion::Describe(engine::Describer<PlayerLocomotion>& d) {
  d.Field("walkSpeed", &PlayerLocomotion::walkSpeed);
  d.Field("sprintSpeed", &PlayerLocomotion::sprintSpeed);
  d.Field("crouchSpeed", &PlayerLocomotion::crouchSpeed);
  d.Field("proneSpeed", &PlayerLocomotion::proneSpeed);
  d.Field("jumpSpeed", &PlayerLocomotion::jumpSpeed);
  d.Field("gravity", &PlayerLocomotion::gravity);
  d.Field("terminalSpeed", &PlayerLocomotion::terminalSpeed);
  d.Field("swimSpeed", &PlayerLocomotion::swimSpeed);
  d.Field("floatSpeed", &PlayerLocomotion::floatSpeed);
  d.Field("floatDepth", &PlayerLocomotion::floatDepth);
}

}  // namespace fps
