#pragma once
// The minimap: a display centred on the player and one marker per enemy. A hidden marker is
// gone from the map (a dead enemy); the display shows every shown marker within its range.

#include <optional>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace minimap {

// Put on the enemy (or a child of it): the map shows the marker at that object's position.
class MinimapMarker : public engine::Component {
 public:
  engine::Color color{0.9f, 0.15f, 0.1f, 1};  // enemies are red by default
  // True while the map shows this marker. Default true.
  bool shown = true;

  void Show() { shown = true; }
  void Hide() { shown = false; }

  static void Describe(engine::Describer<MinimapMarker>& d);
};

// The map on the HUD. North on the map is the centre object's forward direction.
class MinimapDisplay : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> centre;  // the player; empty shows nothing
  float rangeMetres = 60;                   // world distance from the centre to the map's edge

  struct Blip {
    const MinimapMarker* marker = nullptr;
    // Position on the map: x right, y up, each in -1..1 at the edge of the range.
    engine::Vec2 mapPosition{0, 0};
  };
  // Where a marker sits on the map; empty when it is hidden, inactive or out of range.
  std::optional<engine::Vec2> MapPosition(const MinimapMarker& marker) const;
  // Every marker the map shows now, in scene order. Fills `out` (cleared first), so the
  // renderer can keep one vector across frames.
  void VisibleBlips(std::vector<Blip>& out) const;

  static void Describe(engine::Describer<MinimapDisplay>& d);
};

void RegisterMinimapComponents();

}  // namespace minimap
