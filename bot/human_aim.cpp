#include "bot/human_aim.h"

#include <algorithm>
#include <cmath>

namespace bot {

HumanAim::HumanAim(const HumanProfile& profile, uint64_t seed) : profile_(profile), random_(seed) { NewFigure(); }

void HumanAim::NewFigure() {
  std::uniform_real_distribution<float> draw(profile_.reactionMinSeconds, profile_.reactionMaxSeconds);
  reaction_ = draw(random_);
  sinceNoticed_ = 0;
}

HumanAim::Turn HumanAim::Step(float yawError, float pitchError, float dt) {
  Turn turn;
  if (dt <= 0) return turn;
  const bool wasReacting = !reacted();
  sinceNoticed_ += dt;
  if (wasReacting) return turn;  // the hand moves from the frame after the reaction has passed
  const float error = std::hypot(yawError, pitchError);
  if (error < 1e-4f) return turn;
  // Eased: the rest closed over easeSeconds, so the turn slows near the target; capped by the
  // wrist's fastest sweep.
  const float ease = profile_.easeSeconds > 0 ? std::min(1.0f, dt / profile_.easeSeconds) : 1.0f;
  const float step = std::min(error * ease, profile_.maxTurnDegreesPerSecond * dt);
  turn.yaw = yawError / error * step;
  turn.pitch = pitchError / error * step;
  return turn;
}

float HumanAim::ErrorDegrees(bool aimed, float distance, float speed) const {
  const float base = aimed ? profile_.aimedErrorDegrees : profile_.hipErrorDegrees;
  return base + profile_.errorDegreesPerMetre * std::max(0.0f, distance) +
         profile_.errorDegreesPerSpeed * std::max(0.0f, speed);
}

void HumanAim::DrawError(bool aimed, float distance, float speed, float& yaw, float& pitch) {
  const float bound = ErrorDegrees(aimed, distance, speed);
  std::uniform_real_distribution<float> draw(-bound, bound);
  yaw = draw(random_);
  pitch = draw(random_);
}

}  // namespace bot
