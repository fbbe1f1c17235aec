#include "platform/engine/render/scene_view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/render/figure_pose.h"

namespace engine {
namespace {

glm::mat4 ObjectMatrix(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(m, t.lossyScale());
}

Vec3 Rgb(const Color& c, float intensity) { return Vec3{c.r, c.g, c.b} * intensity; }

void AddMeshes(Runtime& runtime, SceneView& view) {
  // What hangs under the camera (the gun in view) moves with every look: it never casts.
  SceneObject* cameraObject = runtime.MainCameraObject();
  const Transform* cameraTransform = cameraObject ? &cameraObject->transform() : nullptr;
  for (MeshRenderer* mesh : runtime.FindObjectsOfType<MeshRenderer>()) {
    if (!mesh->isActiveAndEnabled()) continue;
    DrawItem item;
    item.shape = mesh->shape;
    item.color = mesh->color;
    item.shadow = mesh->shadow;
    if (cameraTransform && mesh->transform().IsChildOf(*cameraTransform)) item.shadow = ShadowCasting::None;
    if (item.shadow == ShadowCasting::Blob) {
      const Vec3 scale = mesh->transform().lossyScale();
      const float across = std::max(std::abs(mesh->size.x * scale.x), std::abs(mesh->size.z * scale.z));
      view.blobs.push_back({mesh->transform().position(), std::max(across * 0.75f, 0.2f)});
      item.shadow = ShadowCasting::None;
    }
    Vec3 size = mesh->size;
    if (mesh->shape == PrimitiveShape::Plane) size.y = 1;
    item.model = glm::scale(glm::translate(ObjectMatrix(mesh->transform()), mesh->offset), size);
    const Vec3 scale = mesh->transform().lossyScale();
    const float across = std::max(std::abs(size.x * scale.x), std::abs(size.z * scale.z));
    item.capsuleAspect = across > 0 ? std::abs(size.y * scale.y) / across : 2;
    view.items.push_back(item);
  }
  for (PosedFigure* figure : runtime.FindObjectsOfType<PosedFigure>()) {
    if (!figure->isActiveAndEnabled()) continue;
    const glm::mat4 base = ObjectMatrix(figure->transform());
    view.blobs.push_back({figure->transform().position(), std::max(figure->height * 0.25f, 0.2f)});
    for (const PosedPart& part : PoseFigure(figure->ShownState(), figure->height, figure->phase())) {
      DrawItem item;
      item.color = part.part == FigurePart::Head ? Color{0.85f, 0.7f, 0.55f, 1} : figure->color;
      glm::mat4 m = glm::translate(base, part.pivot) * glm::mat4_cast(part.rotation);
      item.model = glm::scale(glm::translate(m, part.centre), part.size);
      item.shadow = ShadowCasting::None;
      view.items.push_back(item);
    }
  }
}

void AddLights(Runtime& runtime, SceneView& view) {
  bool haveSun = false;
  for (Light* light : runtime.FindObjectsOfType<Light>()) {
    // Checked every frame, so a flickering or switched light shows at once.
    if (!light->isActiveAndEnabled() || light->intensity <= 0) continue;
    const Transform& t = light->transform();
    if (light->type == LightType::Directional) {
      if (haveSun) continue;  // one sun; the first active one
      haveSun = true;
      view.sunDirection = glm::normalize(t.forward());
      view.sunColor = Rgb(light->color, light->intensity);
      continue;
    }
    LocalLight local;
    local.position = t.position();
    local.range = std::max(light->range, 0.01f);
    local.color = Rgb(light->color, light->intensity);
    local.spot = light->type == LightType::Spot;
    local.direction = glm::normalize(t.forward());
    local.cosHalfAngle = std::cos(glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f));
    view.lights.push_back(local);
  }
  const Vec3 eye = view.cameraPosition;
  std::stable_sort(view.lights.begin(), view.lights.end(), [&](const LocalLight& a, const LocalLight& b) {
    return glm::length(a.position - eye) - a.range < glm::length(b.position - eye) - b.range;
  });
  if (view.lights.size() > static_cast<size_t>(kMaxLocalLights)) view.lights.resize(kMaxLocalLights);
}

}  // namespace

SceneView GatherSceneView(Runtime& runtime, float aspect, float fieldOfViewOffset) {
  SceneView view;
  SceneObject* cameraObject = runtime.MainCameraObject();
  Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
  if (camera && camera->isActiveAndEnabled()) {
    view.hasCamera = true;
    const Transform& t = camera->transform();
    view.cameraPosition = t.position();
    view.cameraForward = t.forward();
    view.background = camera->background;
    view.fieldOfView = std::clamp(camera->fieldOfView + fieldOfViewOffset, 20.0f, 150.0f);
    const float nearClip = std::max(camera->nearClip, 0.001f);
    const float farClip = std::max(camera->farClip, nearClip * 2);
    // The engine's frame is left-handed (z forward), so the view and projection are too.
    const glm::mat4 viewMatrix = glm::lookAtLH(view.cameraPosition, view.cameraPosition + t.forward(), t.up());
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(view.fieldOfView), std::max(aspect, 0.01f), nearClip, farClip);
    view.viewProjection = projection * viewMatrix;
  }
  for (RenderSettings* settings : runtime.FindObjectsOfType<RenderSettings>()) {
    if (!settings->isActiveAndEnabled()) continue;
    view.ambient = Rgb(settings->ambient, 1);
    view.fog = settings->fog;
    view.fogColor = Rgb(settings->fogColor, 1);
    view.fogStart = settings->fogStart;
    view.fogEnd = std::max(settings->fogEnd, settings->fogStart + 0.01f);
    view.sky.enabled = settings->sky;
    view.sky.top = Rgb(settings->skyTop, 1);
    view.sky.horizon = Rgb(settings->skyHorizon, 1);
    view.sky.ground = Rgb(settings->skyGround, 1);
    view.sky.sunSize = std::clamp(settings->sunSize, 0.0f, 20.0f);
    break;
  }
  AddLights(runtime, view);
  AddMeshes(runtime, view);
  return view;
}

}  // namespace engine
