#include "platform/minimap/minimap.h"

namespace minimap {

void MinimapMarker::Describe(engine::Describer<MinimapMarker>& d) {
  d.Field("color", &MinimapMarker::color);
  d.Field("shown", &MinimapMarker::shown);
}

std::optional<engine::Vec2> MinimapDisplay::MapPosition(const MinimapMarker& marker) const {
  const engine::SceneObject* player = centre.get();
  if (!player || !marker.shown || !marker.isActiveAndEnabled() || rangeMetres <= 0) return std::nullopt;
  // The map turns with the player: its up is where the player looks, on the ground plane.
  const engine::Vec3 offset = marker.transform().position() - player->transform().position();
  // The right axis stays level when the player looks up or down; the map's up is a quarter
  // turn from it (left-handed, y up: right (x, z) has forward (-z, x)).
  engine::Vec3 right = player->transform().right();
  right.y = 0;
  right = glm::length(right) < 1e-6f ? engine::kRight : glm::normalize(right);
  const engine::Vec3 forward(-right.z, 0, right.x);
  const engine::Vec2 onMap(glm::dot(offset, right) / rangeMetres, glm::dot(offset, forward) / rangeMetres);
  if (glm::length(onMap) > 1.0f) return std::nullopt;
  return onMap;
}

void MinimapDisplay::VisibleBlips(std::vector<Blip>& out) const {
  out.clear();
  for (const MinimapMarker* marker : runtime().FindObjectsOfType<MinimapMarker>()) {
    if (auto position = MapPosition(*marker)) out.push_back({marker, *position});
  }
}

void MinimapDisplay::Describe(engine::Describer<MinimapDisplay>& d) {
  d.Field("centre", &MinimapDisplay::centre);
  d.Field("rangeMetres", &MinimapDisplay::rangeMetres, engine::kNonNegative);
}

void RegisterMinimapComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<MinimapMarker>("MinimapMarker");
  registry.Register<MinimapDisplay>("MinimapDisplay");
}

}  // namespace minimap
