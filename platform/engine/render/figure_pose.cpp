#include "platform/engine/render/figure_pose.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

SoldierClip FigureClip(FigureState shown, FigureStance stance, bool aiming) {
  switch (shown) {
    case FigureState::Dead:
      return SoldierClip::Death;
    case FigureState::Walk:
    case FigureState::Run:
      if (stance == FigureStance::Swim) return SoldierClip::Swim;
      if (stance == FigureStance::Crouch) return SoldierClip::CrouchWalk;
      // No crawl: a prone figure on the move stays flat, its outline as low as the body it draws.
      if (stance == FigureStance::Prone) return SoldierClip::Prone;
      return shown == FigureState::Run ? SoldierClip::Run : SoldierClip::Walk;
    case FigureState::Idle:
    case FigureState::Attack:
      break;
  }
  switch (stance) {
    case FigureStance::Crouch:
      return SoldierClip::Crouch;
    case FigureStance::Prone:
      return SoldierClip::Prone;
    case FigureStance::Swim:
      return SoldierClip::Swim;
    case FigureStance::Stand:
      break;
  }
  return aiming || shown == FigureState::Attack ? SoldierClip::Aim : SoldierClip::Idle;
}

glm::mat4 GripInHand() {
  // The grip sits in the palm, a little down the hand; the gun points where the fingers do.
  return glm::translate(glm::mat4(1.0f), Vec3{0, -0.07f, 0.02f}) * glm::mat4_cast(Euler(90, 0, 0));
}

}  // namespace engine
