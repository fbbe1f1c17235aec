#pragma once
// The minimap: a display centred on the player, one marker per enemy and per ally, and the
// outlines of cover. A hidden marker is gone from the map (a dead enemy); the display shows every
// shown marker within its range, except that an enemy whose marker needs sighting shows only
// while the player or an ally (a spotter marker) has had it in plain sight (sighting.h) within
// the last `seenSeconds`: the map never tells what the player could not know.
//
// It draws as strokes on its `marks` image: cover outlines, the markers as dots, and the player's
// arrow in the middle. View up (the map turns with the player) or north up (+z up, the arrow
// turns), from the player's settings unless the scene fixes it.

#include <optional>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace engine {
class Image;
}

namespace minimap {

// Put on the enemy (or a child of it): the map shows the marker at that object's position.
class MinimapMarker : public engine::Component {
 public:
  engine::Color color{0.9f, 0.15f, 0.1f, 1};  // enemies are red by default
  // True while the map shows this marker. Default true.
  bool shown = true;

  // Shown only after someone saw it (an enemy); false: always shown while `shown`. Default false.
  bool needsSighting = false;
  // Its object's eyes count as the player's side's (an ally). Default false.
  bool spotter = false;
  // Off the map, and no spotter, once what it marks is down (a dead ally): the damage receiver
  // on its object or above it says so.
  bool down() const;
  float height = 1.8f;  // m, the figure's height, for whether it can be made out

  // Run-time state: game time it was last in plain sight of the player or a spotter.
  float lastSeenTime = -16;

  void Show() { shown = true; }
  void Hide() { shown = false; }

  static void Describe(engine::Describer<MinimapMarker>& d);
};

// Put on a piece of cover: the map outlines its footprint, `size` (x by z, m) round the object's
// position, turned with it.
class MinimapOutline : public engine::Component {
 public:
  engine::Vec2 size{1, 1};
  engine::Color color{0.75f, 0.75f, 0.7f, 0.9f};

  static void Describe(engine::Describer<MinimapOutline>& d);
};

// The map on the HUD. North on the map is the centre object's forward direction.
class MinimapDisplay : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> centre;  // the player; empty shows nothing
  float rangeMetres = 60;                   // world distance from the centre to the map's edge
  engine::Ref<engine::Image> marks;         // drawn on; empty: the map only answers queries
  // North up instead of view up. With `followSettings` the player's setting decides.
  bool northUp = false;
  bool followSettings = true;
  float seenSeconds = 4;          // how long a sighted enemy stays on the map
  float sightInterval = 0.1f;     // s between looks for enemies
  float spotterFieldOfView = 100; // degrees, an ally's view (vertical; 16:9 wide)
  float spotterEyeHeight = 1.6f;  // m over an ally's feet
  engine::LayerMask sightBlockers = engine::LayerBit(0);  // what hides a figure: the level

  // The marker is one the map may show now as to sighting (not as to range or hiding).
  bool Known(const MinimapMarker& marker) const;
  // Map position of a world point, as MapPosition; not limited to the range.
  engine::Vec2 ToMap(const engine::Vec3& world) const;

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

 protected:
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  void LookForEnemies();
  void Draw(engine::Image& image) const;
  bool NorthUp() const;
  float nextLook_ = 0;
  bool northUpSetting_ = false;
};

void RegisterMinimapComponents();

}  // namespace minimap
