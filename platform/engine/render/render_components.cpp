#include "platform/engine/render/render_components.h"

namespace engine {

void MeshRenderer::Describe(Describer<MeshRenderer>& d) {
  d.Field("shape", &MeshRenderer::shape);
  d.Field("color", &MeshRenderer::color);
  d.Field("size", &MeshRenderer::size, kNonNegative);
  d.Field("offset", &MeshRenderer::offset);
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

void RegisterRenderComponents() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
  registry.Register<Camera>("Camera");
}

}  // namespace engine
