#include "bot/human_eyes.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/minimap/sighting.h"

namespace bot {

std::vector<Sighting> FiguresInPlainSight(engine::Runtime& runtime, const std::vector<engine::SceneObject*>& figures,
                                          float minimumPixels) {
  std::vector<Sighting> seen;
  const std::optional<minimap::Viewer> eye = minimap::MainCameraViewer(runtime);
  if (!eye) return seen;
  minimap::SightRule rule;
  rule.screenHeight = 720;
  rule.minimumPixels = minimumPixels;
  engine::PhysicsService* physics = runtime.service<engine::PhysicsService>();
  for (engine::SceneObject* figure : figures) {
    if (!figure || !figure->activeInHierarchy()) continue;
    const engine::Vec3 feet = figure->transform().position();
    if (minimap::InPlainSight(*eye, feet, kFigureHeight, rule, physics)) {
      seen.push_back({figure, feet, engine::Distance(feet, eye->eye)});
    }
  }
  std::stable_sort(seen.begin(), seen.end(), [](const Sighting& a, const Sighting& b) { return a.distance < b.distance; });
  return seen;
}

}  // namespace bot
