#pragma once
// What a person at the screen can make out: the figures inside the camera's view, not hidden by
// the level, and tall enough on a 1280x720 screen to be noticed. The one rule is the map's
// (minimap::InPlainSight); this only asks it about the figures a player would look for.

#include <vector>

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace bot {

struct Sighting {
  engine::SceneObject* figure = nullptr;
  engine::Vec3 feet{0, 0, 0};
  float distance = 0;  // metres from the eye to the feet
};

// A figure's height (m), as the game's figures are made.
inline constexpr float kFigureHeight = 1.8f;

// The ones of `figures` in plain sight of the main camera, at least `minimumPixels` tall at 720
// lines, nearest first. Nothing without a main camera.
std::vector<Sighting> FiguresInPlainSight(engine::Runtime& runtime, const std::vector<engine::SceneObject*>& figures,
                                          float minimumPixels);

}  // namespace bot
