#include "bot/mission_start.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/navigation/nav_agent.h"

namespace bot {

float Flat(const engine::Vec3& a, const engine::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::vector<engine::SceneObject*> FiguresBeside(engine::Runtime& runtime, const engine::Vec3& at) {
  std::vector<std::pair<float, engine::SceneObject*>> near;
  for (engine::NavAgent* agent : runtime.FindObjectsOfType<engine::NavAgent>()) {
    engine::SceneObject& figure = agent->object();
    const float distance = Flat(figure.transform().position(), at);
    if (figure.tag() != "Enemy" && distance <= kAllyReach) near.emplace_back(distance, &figure);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<engine::SceneObject*> figures;
  for (const auto& entry : near) figures.push_back(entry.second);
  return figures;
}

}  // namespace bot
