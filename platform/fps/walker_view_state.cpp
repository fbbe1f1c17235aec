/*
 * Answers questions about stance, lean and input from the walker's other components at the moment
 * of the call, and follows the character controller's flight once per update. The components are
 * looked up once, in OnCreated. Without a controller the flight fields are left alone, so another
 * writer's values survive.
 */
#include "platform/fps/walker_view_state.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/physics/character_controller.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"

namespace fps {
namespace {

// Stick travel below this counts as no input (a thumb resting on the stick).
constexpr float kMovingInput = 0.05f;

}  // namespace

bool WalkerViewState::crouched() const { return stance_ && stance_->crouched; }
bool WalkerViewState::prone() const { return stance_ && stance_->prone; }
float WalkerViewState::leanAmount() const { return stance_ ? stance_->leanAmount : 0.0f; }
bool WalkerViewState::sprinting() const { return walker_ && walker_->sprintActive; }
float WalkerViewState::sidewaysInput() const { return walker_ ? walker_->movementInput.x : 0.0f; }
engine::Vec2 WalkerViewState::movementInput() const { return walker_ ? walker_->movementInput : engine::Vec2{0, 0}; }

float WalkerViewState::eyeHeight() const {
  // The order sets the priority when several flags are on: swimming beats prone, and prone beats
  // crouched.
  if (swimming) return swimmingEyeHeight;
  if (prone()) return proneEyeHeight;
  if (crouched()) return crouchedEyeHeight;
  return standingEyeHeight;
}

// leanAmount() passes the stance's value on unclamped, so the limit is applied here: 1.5 leans no
// further than 1.
float WalkerViewState::leanOffset() const { return std::clamp(leanAmount(), -1.0f, 1.0f) * leanDistance; }

bool WalkerViewState::moving() const {
  const engine::Vec2 input = movementInput();
  // The axes are tested separately, so (0.04, 0.04) counts as rest although its length is about
  // 0.057.
  return std::abs(input.x) > kMovingInput || std::abs(input.y) > kMovingInput;
}

void WalkerViewState::OnCreated() {
  walker_ = GetComponent<PlayerWalker>();
  stance_ = GetComponent<WalkerStance>();
  controller_ = GetComponent<engine::CharacterController>();
  // Starting from the actual height keeps a first update in the air from measuring the fall from
  // world height 0.
  highestPoint_ = transform().position().y;
}

void WalkerViewState::OnUpdate() {
  if (const engine::CharacterController* controller = controller_.get()) FollowFlight(*controller);
}

void WalkerViewState::FollowFlight(const engine::CharacterController& controller) {
  const float height = transform().position().y;
  const bool grounded = controller.isGrounded();
  if (grounded) {
    jumping = false;
    // The drop is cleared in the same update that first sees the ground, so the full distance of a
    // fall cannot be read here afterwards.
    fallingDistance = 0;
    highestPoint_ = height;
  } else {
    // Leaving the ground upwards is a jump; walking off a ledge is not.
    if (wasGrounded_ && controller.velocity().y > 0) jumping = true;
    // While rising, the peak moves along and the distance stays 0. After a peak at 3 m, a height
    // of 1.5 m gives a fall of 1.5 m.
    highestPoint_ = std::max(highestPoint_, height);
    fallingDistance = highestPoint_ - height;
  }
  // Stored last, because the take-off test above needs the previous update's value; only the first
  // update off the ground can start a jump.
  wasGrounded_ = grounded;
}

void WalkerViewState::Describe(engine::Describer<WalkerViewState>& d) {
  d.Field("standingEyeHeight", &WalkerViewState::standingEyeHeight);
  d.Field("crouchedEyeHeight", &WalkerViewState::crouchedEyeHeight);
  d.Field("proneEyeHeight", &WalkerViewState::proneEyeHeight);
  d.Field("swimmingEyeHeight", &WalkerViewState::swimmingEyeHeight);
  d.Field("eyeHeightSmoothTime", &WalkerViewState::eyeHeightSmoothTime);
  d.Field("leanDistance", &WalkerViewState::leanDistance);
  d.Field("mainObject", &WalkerViewState::mainObject);
  d.Field("jumping", &WalkerViewState::jumping);
  d.Field("fallingDistance", &WalkerViewState::fallingDistance);
  d.Field("swimming", &WalkerViewState::swimming);
  d.Field("waterSurface", &WalkerViewState::waterSurface);
}

}  // namespace fps
