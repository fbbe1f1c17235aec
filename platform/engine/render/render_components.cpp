#include "platform/engine/render/render_components.h"

#include <cmath>

#include "platform/engine/animation/animator.h"
#include "platform/engine/animation/reactions.h"
#include "platform/engine/render/effect_layer.h"

namespace engine {

void MeshRenderer::Describe(Describer<MeshRenderer>& d) {
  d.Field("shape", &MeshRenderer::shape);
  d.Field("shadow", &MeshRenderer::shadow);
  d.Field("color", &MeshRenderer::color);
  d.Field("size", &MeshRenderer::size, kNonNegative);
  d.Field("offset", &MeshRenderer::offset);
  d.Field("surface", &MeshRenderer::surface);
  d.Field("model", &MeshRenderer::model);
}

void Light::Describe(Describer<Light>& d) {
  d.Field("lightType", &Light::type);  // "type" names the component kind in scene files
  d.Field("color", &Light::color);
  d.Field("intensity", &Light::intensity);
  d.Field("range", &Light::range, kNonNegative);
  d.Field("spotAngle", &Light::spotAngle);
}

void Camera::Describe(Describer<Camera>& d) {
  d.Field("fieldOfView", &Camera::fieldOfView);
  d.Field("nearClip", &Camera::nearClip);
  d.Field("farClip", &Camera::farClip);
  d.Field("background", &Camera::background);
}

void RenderSettings::Describe(Describer<RenderSettings>& d) {
  d.Field("priority", &RenderSettings::priority);
  d.Field("ambient", &RenderSettings::ambient);
  d.Field("fog", &RenderSettings::fog);
  d.Field("fogColor", &RenderSettings::fogColor);
  d.Field("fogStart", &RenderSettings::fogStart);
  d.Field("fogEnd", &RenderSettings::fogEnd);
  d.Field("sky", &RenderSettings::sky);
  d.Field("skyTop", &RenderSettings::skyTop);
  d.Field("skyHorizon", &RenderSettings::skyHorizon);
  d.Field("skyGround", &RenderSettings::skyGround);
  d.Field("sunSize", &RenderSettings::sunSize, kNonNegative);
}

FigureState PosedFigure::ShownState() const {
  if (fallen_) return FigureState::Dead;
  FigureState shown = state;
  // A switched-off animator drives nothing (a dead NPC's): the figure's own state shows.
  if (auto* animator = GetComponent<Animator>(); animator && animator->enabled() && !stateParameter.empty()) {
    const int value = animator->GetInteger(stateParameter);
    if (value >= 0 && value <= static_cast<int>(FigureState::Dead)) shown = static_cast<FigureState>(value);
  }
  if (fromSpeed && shown == FigureState::Idle && speed_ > 0.3f) shown = speed_ > 3.5f ? FigureState::Run : FigureState::Walk;
  return shown;
}

void PosedFigure::OnStarted() { lastPosition_ = transform().position(); }

void PosedFigure::OnUpdate() {
  const Vec3 now = transform().position();
  const float dt = runtime().clock().deltaTime();
  if (dt > 0) {
    const Vec3 moved{now.x - lastPosition_.x, 0, now.z - lastPosition_.z};
    // Smoothed a little so a stutter of the walker does not flip the gait.
    speed_ = Lerp(speed_, glm::length(moved) / dt, 0.3f);
    phase_ += dt;
  }
  lastPosition_ = now;
}

void PosedFigure::Flinch() {
  if (down_) return;
  if (auto* reactions = GetComponent<Reactions>()) reactions->Play(kFlinchReaction, flinchSeconds);
}

void PosedFigure::FallDown() {
  if (down_ || glm::dot(transform().up(), kUp) < 0.5f) return;
  fallen_ = true;
  down_ = true;
  standingTilt_ = Quat{1, 0, 0, 0};
  if (auto* reactions = GetComponent<Reactions>()) reactions->Play(kFallReaction, fallSeconds);
}

FigureOverlay PosedFigure::Overlay() const {
  FigureOverlay overlay;
  const auto* reactions = GetComponent<Reactions>();
  if (!reactions) return overlay;
  // A flinch snaps back and eases home; a fall speeds up as it goes, like a body dropping.
  if (const auto flinch = reactions->Progress(kFlinchReaction)) overlay.flinch = std::sin(3.14159265f * *flinch);
  if (const auto fall = reactions->Progress(kFallReaction)) overlay.fall = *fall * *fall;
  return overlay;
}

Quat PosedFigure::FallTilt() const {
  const auto* reactions = GetComponent<Reactions>();
  const auto fall = reactions ? reactions->Progress(kFallReaction) : std::nullopt;
  if (!fall) return Quat{1, 0, 0, 0};
  return Slerp(standingTilt_, Quat{1, 0, 0, 0}, *fall * *fall);
}

void PosedFigure::OnLateUpdate() {
  // Watched after everyone's update, so the fall starts on the frame the body goes down.
  const Vec3 up = transform().up();
  const bool laidDown = glm::dot(up, kUp) < 0.5f && glm::dot(lastUp_, kUp) >= 0.5f;
  const bool nowDown = ShownState() == FigureState::Dead || glm::dot(up, kUp) < 0.5f;
  if (nowDown && !down_) {
    // Standing the body up again is turning its own up onto where its up was a moment ago.
    standingTilt_ = Quat{1, 0, 0, 0};
    if (laidDown) {
      const Vec3 wasUp = glm::normalize(glm::inverse(transform().rotation()) * lastUp_);
      standingTilt_ = FromToRotation(kUp, wasUp);
    }
    if (auto* reactions = GetComponent<Reactions>()) reactions->Play(kFallReaction, fallSeconds);
  }
  down_ = nowDown;
  lastUp_ = up;
}

void PosedFigure::Describe(Describer<PosedFigure>& d) {
  d.Field("color", &PosedFigure::color);
  d.Field("height", &PosedFigure::height);
  d.Field("stateParameter", &PosedFigure::stateParameter);
  d.Field("state", &PosedFigure::state);
  d.Field("fromSpeed", &PosedFigure::fromSpeed);
  d.Field("flinchSeconds", &PosedFigure::flinchSeconds, kNonNegative);
  d.Field("fallSeconds", &PosedFigure::fallSeconds, kNonNegative);
}

void RegisterRenderComponents() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
  registry.Register<Camera>("Camera");
  registry.Register<RenderSettings>("RenderSettings");
  registry.Register<PosedFigure>("PosedFigure");
  registry.Register<EffectLayer>("EffectLayer");
}

}  // namespace engine
