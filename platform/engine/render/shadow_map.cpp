#include "platform/engine/render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// The sun's frame: a rotation only, so a place on its grid means the same every frame.
glm::mat4 SunView(const Vec3& sunDirection) {
  const Vec3 d = glm::normalize(sunDirection);
  const Vec3 up = std::abs(d.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  return glm::lookAtLH(Vec3{0, 0, 0}, d, up);
}

}  // namespace

ShadowMapFrame PlanShadowMap(const SceneView& view, const ShadowMapSettings& settings) {
  ShadowMapFrame frame;
  if (glm::length(view.sunColor) <= 0 || glm::length(view.sunDirection) <= 0) return frame;
  frame.enabled = true;
  Vec3 flat{view.cameraForward.x, 0, view.cameraForward.z};
  flat = glm::length(flat) > 1e-4f ? glm::normalize(flat) : Vec3{0, 0, 0};
  const Vec3 centre = view.cameraPosition + flat * settings.ahead;
  const glm::mat4 sun = SunView(view.sunDirection);
  const glm::vec4 c = sun * glm::vec4(centre, 1);
  const float step = settings.extent / static_cast<float>(std::max(settings.size, 1)) *
                     static_cast<float>(std::max(settings.gridStepTexels, 1));
  frame.square = glm::ivec3(static_cast<int>(std::floor(c.x / step + 0.5f)), static_cast<int>(std::floor(c.y / step + 0.5f)),
                            static_cast<int>(std::floor(c.z / step + 0.5f)));
  const Vec3 snapped = Vec3(frame.square) * step;
  const float half = settings.extent * 0.5f;
  const glm::mat4 projection = glm::orthoLH_NO(snapped.x - half, snapped.x + half, snapped.y - half, snapped.y + half,
                                               snapped.z - settings.depthRange, snapped.z + settings.depthRange);
  frame.lightViewProjection = projection * sun;
  return frame;
}

std::vector<size_t> CullShadowCasters(const SceneView& view, const ShadowMapFrame& frame) {
  std::vector<size_t> casters;
  if (!frame.enabled) return casters;
  for (size_t i = 0; i < view.items.size(); ++i) {
    const DrawItem& item = view.items[i];
    if (item.shadow != ShadowCasting::Map) continue;
    // The unit shapes fit in a cube of side 1 round the origin: a sphere through its corners.
    const glm::vec4 centre = frame.lightViewProjection * item.model * glm::vec4(0, 0, 0, 1);
    const glm::vec4 ax = frame.lightViewProjection * item.model * glm::vec4(0.5f, 0, 0, 0);
    const glm::vec4 ay = frame.lightViewProjection * item.model * glm::vec4(0, 0.5f, 0, 0);
    const glm::vec4 az = frame.lightViewProjection * item.model * glm::vec4(0, 0, 0.5f, 0);
    // In the map's clip space x and y are within [-1, 1]; each extent is the box's reach.
    const float rx = std::abs(ax.x) + std::abs(ay.x) + std::abs(az.x);
    const float ry = std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y);
    const float rz = std::abs(ax.z) + std::abs(ay.z) + std::abs(az.z);
    if (centre.x - rx > 1 || centre.x + rx < -1 || centre.y - ry > 1 || centre.y + ry < -1) continue;
    // Beyond the far side nothing it shades is in the map; nearer than the near side it is
    // still drawn (clamped), since it may shade the square.
    if (centre.z - rz > 1) continue;
    casters.push_back(i);
  }
  return casters;
}

uint64_t CasterSignature(const SceneView& view, const std::vector<size_t>& casters) {
  // FNV-1a over the bytes of each caster's shape and matrix.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  for (size_t index : casters) {
    const DrawItem& item = view.items[index];
    const int shape = static_cast<int>(item.shape);
    mix(&shape, sizeof shape);
    mix(&item.capsuleAspect, sizeof item.capsuleAspect);
    mix(&item.model, sizeof item.model);
    mix(&item.mesh, sizeof item.mesh);
  }
  const uint64_t count = casters.size();
  mix(&count, sizeof count);
  return h;
}

bool ShadowMapCache::NeedsRedraw(const ShadowMapFrame& frame, uint64_t casterSignature) {
  if (valid_ && frame.square == square_ && casterSignature == signature_) return false;
  valid_ = true;
  square_ = frame.square;
  signature_ = casterSignature;
  ++redraws_;
  return true;
}

}  // namespace engine
