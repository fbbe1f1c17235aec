#include "platform/engine/render/scene_view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/render/effect_layer.h"
#include "platform/engine/render/model_file.h"

namespace engine {
namespace {

// Applied to a point, this scales first, then turns, then moves, so the scale follows the object's
// own axes.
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
    if (!mesh->model.empty()) item.mesh = ContentModel(runtime, mesh->model);
    item.color = mesh->color;
    item.shadow = mesh->shadow;
    item.surface = mesh->surface;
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
    view.blobs.push_back({Vec3{figure->DrawnFrame()[3]}, std::max(figure->height * 0.25f, 0.2f)});
    FigureDraw draw;
    const float s = figure->height / kSoldierHeight;
    draw.model = glm::scale(figure->DrawnFrame(), Vec3{s, s, s});
    draw.skin = figure->SkinMatrices();
    draw.palette = FigurePalette(*figure);
    draw.mesh = figure->mesh();
    view.figures.push_back(std::move(draw));
  }
}

// The look that counts this frame: the active one of highest priority, the first of equals.
RenderSettings* ShownLook(Runtime& runtime) {
  RenderSettings* shown = nullptr;
  for (RenderSettings* settings : runtime.FindObjectsOfType<RenderSettings>()) {
    if (!settings->isActiveAndEnabled()) continue;
    if (!shown || settings->priority > shown->priority) shown = settings;
  }
  return shown;
}

bool IsSun(const Light* light) {
  return light && light->isActiveAndEnabled() && light->intensity > 0 && light->type == LightType::Directional;
}

void AddLights(Runtime& runtime, SceneView& view, const RenderSettings* look) {
  // A look's own sun wins over the scene's first.
  const Light* lookSun = look ? look->GetComponent<Light>() : nullptr;
  bool haveSun = false;
  if (IsSun(lookSun)) {
    haveSun = true;
    view.sunDirection = glm::normalize(lookSun->transform().forward());
    view.sunColor = Rgb(lookSun->color, lookSun->intensity);
  }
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

// Two unit axes across `normal`.
void Across(const Vec3& normal, Vec3& a, Vec3& b) {
  const Vec3 n = glm::normalize(normal);
  a = glm::normalize(glm::cross(std::abs(n.y) < 0.9f ? kUp : kRight, n));
  b = glm::cross(n, a);
}

glm::mat4 QuadMatrix(const Vec3& centre, const Vec3& x, const Vec3& y, const Vec3& z) {
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x, 0);
  m[1] = glm::vec4(y, 0);
  m[2] = glm::vec4(z, 0);
  m[3] = glm::vec4(centre, 1);
  return m;
}

void AddEffects(Runtime& runtime, const Transform* camera, SceneView& view) {
  const double now = runtime.clock().time();
  std::vector<std::pair<double, LocalLight>> flashes;
  const Vec3 eye = view.cameraPosition;
  const Vec3 right = camera ? camera->right() : kRight;
  const Vec3 up = camera ? camera->up() : kUp;
  const Vec3 forward = camera ? camera->forward() : kForward;
  std::vector<std::pair<float, EffectDraw>> drawn;
  for (EffectLayer* layer : runtime.FindObjectsOfType<EffectLayer>()) {
    if (!layer->isActiveAndEnabled()) continue;
    // Latest first, so that of lights lit in one frame the last ones win.
    for (auto it = layer->lights.rbegin(); it != layer->lights.rend(); ++it) {
      const EffectLight& light = *it;
      const double age = now - light.born;
      if (age < 0 || age >= light.life) continue;
      LocalLight local;
      local.position = light.position;
      local.range = std::max(light.range, 0.01f);
      local.color = light.color * static_cast<float>(1 - age / light.life);
      flashes.emplace_back(light.born, local);
    }
    auto each = [&](const Effect& effect) {
      const float strength = EffectStrength(effect, now);
      if (strength <= 0) return;
      const float size = effect.size + effect.grow * static_cast<float>((now - effect.born) / effect.life);
      EffectDraw draw;
      draw.color = effect.color;
      draw.color.a *= strength;
      Vec3 centre = effect.position;
      switch (effect.shape) {
        case EffectShape::kGlow:
          draw.model = QuadMatrix(centre, right * size, up * size, forward);
          break;
        case EffectShape::kStreak: {
          const Vec3 along = effect.end - effect.position;
          if (glm::length(along) < 1e-4f) return;
          centre = effect.position + along * 0.5f;
          Vec3 side = glm::cross(along, centre - eye);
          side = glm::length(side) < 1e-6f ? right : glm::normalize(side);
          draw.model = QuadMatrix(centre, side * size, along, glm::normalize(along));
          draw.round = false;
          break;
        }
        case EffectShape::kMark: {
          Vec3 a, b;
          Across(effect.normal, a, b);
          // A hair off the surface, so it never flickers into it.
          centre = effect.position + glm::normalize(effect.normal) * 0.01f;
          draw.model = QuadMatrix(centre, a * size, b * size, glm::normalize(effect.normal));
          break;
        }
      }
      drawn.emplace_back(glm::length(centre - eye), draw);
    };
    for (const Effect& effect : layer->marks) each(effect);
    for (const Effect& effect : layer->effects) each(effect);
  }
  std::stable_sort(flashes.begin(), flashes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [born, light] : flashes) {
    if (view.flashLights.size() >= static_cast<size_t>(kMaxFlashLights)) break;
    view.flashLights.push_back(light);
  }
  std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  view.effects.reserve(drawn.size());
  for (const auto& [distance, draw] : drawn) view.effects.push_back(draw);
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
  RenderSettings* look = ShownLook(runtime);
  if (RenderSettings* settings = look) {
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
  }
  AddLights(runtime, view, look);
  AddMeshes(runtime, view);
  AddEffects(runtime, view.hasCamera ? &camera->transform() : nullptr, view);
  return view;
}

}  // namespace engine
