#include "platform/minimap/sighting.h"

#include <cmath>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/ui/user_settings.h"

namespace minimap {
namespace {

constexpr float kDegrees = 3.14159265f / 180;
// The head's height as a share of the figure's.
constexpr float kHeadShare = 0.9f;

}  // namespace

float FieldOfViewOf(const engine::SceneObject& camera, float fallback) {
  for (const auto& component : camera.components()) {
    const engine::TypeInfo* type = component->typeInfo();
    const engine::FieldInfo* field = type ? type->FindField("fieldOfView") : nullptr;
    if (!field) continue;
    const nlohmann::json value = field->read(*component);
    if (value.is_number()) return value.get<float>();
  }
  return fallback;
}

std::optional<Viewer> MainCameraViewer(engine::Runtime& runtime) {
  const engine::SceneObject* camera = runtime.MainCameraObject();
  if (!camera) return std::nullopt;
  const float drawn = engine::DrawnFieldOfView(FieldOfViewOf(*camera, 60), engine::Settings(runtime).settings());
  return Viewer{camera->transform().position(), camera->transform().rotation(), drawn};
}

bool InPlainSight(const Viewer& viewer, const engine::Vec3& feet, float height, const SightRule& rule,
                  engine::PhysicsService* physics) {
  if (height <= 0) return false;
  const engine::Vec3 forward = viewer.rotation * engine::kForward;
  const engine::Vec3 up = viewer.rotation * engine::kUp;
  const engine::Vec3 right = viewer.rotation * engine::kRight;
  const engine::Vec3 middle = feet + engine::kUp * (height * 0.5f);
  const engine::Vec3 toMiddle = middle - viewer.eye;
  const float depth = glm::dot(toMiddle, forward);
  if (depth < rule.nearest) return false;

  // Inside the view: the middle projects within the screen's edges.
  const float tanHalfHeight = std::tan(viewer.verticalFieldOfView * 0.5f * kDegrees);
  const float tanHalfWidth = tanHalfHeight * viewer.aspect;
  if (std::abs(glm::dot(toMiddle, right) / depth) > tanHalfWidth) return false;
  if (std::abs(glm::dot(toMiddle, up) / depth) > tanHalfHeight) return false;

  // Tall enough to be made out.
  const float pixels = height / depth / (2 * tanHalfHeight) * rule.screenHeight;
  if (pixels < rule.minimumPixels) return false;

  if (!physics) return true;
  // Seen when the middle or the head shows over or past the cover.
  if (!physics->Linecast(viewer.eye, middle, rule.blockers)) return true;
  const engine::Vec3 head = feet + engine::kUp * (height * kHeadShare);
  return !physics->Linecast(viewer.eye, head, rule.blockers);
}

}  // namespace minimap
