#include "platform/engine/render/figure_pose.h"

#include <cmath>

namespace engine {

std::vector<PosedPart> PoseFigure(FigureState state, float height, float phase, const FigureOverlay& overlay) {
  const float s = height / 1.8f;
  float legSwing = 0, armSwing = 0, bodyLean = 0, armRaise = 0, bob = 0;
  switch (state) {
    case FigureState::Idle:
      bob = 0.01f * std::sin(phase * 2.0f);  // breathing
      break;
    case FigureState::Walk:
      legSwing = 28 * std::sin(phase * 6.0f);
      armSwing = -20 * std::sin(phase * 6.0f);
      break;
    case FigureState::Run:
      legSwing = 50 * std::sin(phase * 10.0f);
      armSwing = -45 * std::sin(phase * 10.0f);
      bodyLean = 12;
      bob = 0.04f * std::abs(std::sin(phase * 10.0f));
      break;
    case FigureState::Attack:
      armRaise = -80;  // both arms forward, holding the aim
      bodyLean = 5 + 3 * std::sin(phase * 20.0f);
      break;
    case FigureState::Dead:
      break;
  }
  // A flinch throws the body back and the arms out over whatever the state does.
  bodyLean -= 18 * overlay.flinch;
  armRaise -= 35 * overlay.flinch;
  const Vec3 hip{0, 0.9f * s + bob, 0};
  std::vector<PosedPart> parts;
  const Quat lean = Euler({bodyLean, 0, 0});
  parts.push_back({FigurePart::Body, hip, lean, {0, 0.3f * s, 0}, {0.45f * s, 0.6f * s, 0.25f * s}});
  parts.push_back({FigurePart::Head, hip, lean, {0, 0.75f * s, 0}, {0.25f * s, 0.25f * s, 0.25f * s}});
  const Vec3 shoulderL = hip + lean * Vec3{-0.3f * s, 0.55f * s, 0};
  const Vec3 shoulderR = hip + lean * Vec3{0.3f * s, 0.55f * s, 0};
  const Vec3 arm{0, -0.3f * s, 0}, armSize{0.12f * s, 0.6f * s, 0.12f * s};
  parts.push_back({FigurePart::LeftArm, shoulderL, lean * Euler({armSwing + armRaise, 0, 0}), arm, armSize});
  parts.push_back({FigurePart::RightArm, shoulderR, lean * Euler({-armSwing + armRaise, 0, 0}), arm, armSize});
  const Vec3 leg{0, -0.45f * s, 0}, legSize{0.16f * s, 0.9f * s, 0.16f * s};
  parts.push_back({FigurePart::LeftLeg, hip + Vec3{-0.12f * s, 0, 0}, Euler({legSwing, 0, 0}), leg, legSize});
  parts.push_back({FigurePart::RightLeg, hip + Vec3{0.12f * s, 0, 0}, Euler({-legSwing, 0, 0}), leg, legSize});
  if (state == FigureState::Dead) {
    // Lying on the back: the whole standing figure turned about the feet.
    const Quat fall = Euler({-90 * overlay.fall, 0, 0});
    for (PosedPart& p : parts) {
      p.pivot = fall * p.pivot + Vec3{0, 0.12f * s * overlay.fall, 0};
      p.rotation = fall * p.rotation;
    }
  }
  return parts;
}

}  // namespace engine
