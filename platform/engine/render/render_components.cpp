#include "platform/engine/render/render_components.h"

#include <cmath>

#include "platform/engine/animation/animator.h"

namespace engine {

void MeshRenderer::Describe(Describer<MeshRenderer>& d) {
  d.Field("shape", &MeshRenderer::shape);
  d.Field("color", &MeshRenderer::color);
  d.Field("size", &MeshRenderer::size, kNonNegative);
  d.Field("offset", &MeshRenderer::offset);
  d.Field("surface", &MeshRenderer::surface);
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
  d.Field("ambient", &RenderSettings::ambient);
  d.Field("fog", &RenderSettings::fog);
  d.Field("fogColor", &RenderSettings::fogColor);
  d.Field("fogStart", &RenderSettings::fogStart);
  d.Field("fogEnd", &RenderSettings::fogEnd);
}

FigureState PosedFigure::ShownState() const {
  FigureState shown = state;
  if (auto* animator = GetComponent<Animator>(); animator && !stateParameter.empty()) {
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

void PosedFigure::Describe(Describer<PosedFigure>& d) {
  d.Field("color", &PosedFigure::color);
  d.Field("height", &PosedFigure::height);
  d.Field("stateParameter", &PosedFigure::stateParameter);
  d.Field("state", &PosedFigure::state);
  d.Field("fromSpeed", &PosedFigure::fromSpeed);
}

void RegisterRenderComponents() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
  registry.Register<Camera>("Camera");
  registry.Register<RenderSettings>("RenderSettings");
  registry.Register<PosedFigure>("PosedFigure");
}

}  // namespace engine
