#include "platform/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/damage_receiver.h"
#include "platform/minimap/sighting.h"

namespace minimap {
namespace {

const engine::Color kPlayerArrow{1, 1, 1, 1};
constexpr float kDotWidth = 7;    // reference pixels
constexpr float kArrowWidth = 3;  // reference pixels
constexpr float kOutlineWidth = 1.5f;

}  // namespace

void MinimapMarker::Describe(engine::Describer<MinimapMarker>& d) {
  d.Field("color", &MinimapMarker::color);
  d.Field("shown", &MinimapMarker::shown);
  d.Field("needsSighting", &MinimapMarker::needsSighting);
  d.Field("spotter", &MinimapMarker::spotter);
  d.Field("height", &MinimapMarker::height, engine::kNonNegative);
  d.Field("lastSeenTime", &MinimapMarker::lastSeenTime);
}

bool MinimapMarker::down() const {
  const fps::DamageReceiver* receiver = object().GetComponentInParent<fps::DamageReceiver>();
  return receiver && !receiver->alive();
}

void MinimapOutline::Describe(engine::Describer<MinimapOutline>& d) {
  d.Field("size", &MinimapOutline::size);
  d.Field("color", &MinimapOutline::color);
}

bool MinimapDisplay::NorthUp() const { return followSettings ? northUpSetting_ : northUp; }

engine::Vec2 MinimapDisplay::ToMap(const engine::Vec3& world) const {
  const engine::SceneObject* player = centre.get();
  if (!player || rangeMetres <= 0) return {0, 0};
  const engine::Vec3 offset = world - player->transform().position();
  if (NorthUp()) return engine::Vec2(offset.x, offset.z) / rangeMetres;
  // The map turns with the player: its up is where the player looks, on the ground plane.
  // The right axis stays level when the player looks up or down; the map's up is a quarter
  // turn from it (left-handed, y up: right (x, z) has forward (-z, x)).
  engine::Vec3 right = player->transform().right();
  right.y = 0;
  right = glm::length(right) < 1e-6f ? engine::kRight : glm::normalize(right);
  const engine::Vec3 forward(-right.z, 0, right.x);
  return {glm::dot(offset, right) / rangeMetres, glm::dot(offset, forward) / rangeMetres};
}

bool MinimapDisplay::Known(const MinimapMarker& marker) const {
  if (!marker.needsSighting) return true;
  return static_cast<float>(runtime().clock().time()) <= marker.lastSeenTime + seenSeconds;
}

std::optional<engine::Vec2> MinimapDisplay::MapPosition(const MinimapMarker& marker) const {
  const engine::SceneObject* player = centre.get();
  if (!player || !marker.shown || !marker.isActiveAndEnabled() || rangeMetres <= 0) return std::nullopt;
  if (!Known(marker) || marker.down()) return std::nullopt;
  const engine::Vec2 onMap = ToMap(marker.transform().position());
  if (glm::length(onMap) > 1.0f) return std::nullopt;
  return onMap;
}

void MinimapDisplay::VisibleBlips(std::vector<Blip>& out) const {
  out.clear();
  for (const MinimapMarker* marker : runtime().FindObjectsOfType<MinimapMarker>()) {
    if (auto position = MapPosition(*marker)) out.push_back({marker, *position});
  }
}

void MinimapDisplay::OnUpdate() {
  // The player's setting, read once a frame: every position on the map asks for it.
  if (followSettings) northUpSetting_ = engine::Settings(runtime()).settings().minimapNorthUp;
  const float now = static_cast<float>(runtime().clock().time());
  if (now < nextLook_) return;
  nextLook_ = now + sightInterval;
  LookForEnemies();
}

void MinimapDisplay::LookForEnemies() {
  std::vector<Viewer> viewers;
  if (std::optional<Viewer> eye = MainCameraViewer(runtime())) viewers.push_back(*eye);
  const std::vector<MinimapMarker*> markers = runtime().FindObjectsOfType<MinimapMarker>();
  for (const MinimapMarker* marker : markers) {
    if (!marker->spotter || !marker->shown || !marker->isActiveAndEnabled() || marker->down()) continue;
    const engine::Transform& body = marker->transform();
    viewers.push_back({body.position() + engine::kUp * spotterEyeHeight, body.rotation(), spotterFieldOfView});
  }
  if (viewers.empty()) return;
  SightRule rule;
  rule.blockers = sightBlockers;
  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  const float now = static_cast<float>(runtime().clock().time());
  for (MinimapMarker* marker : markers) {
    // A dead soldier's marker is hidden and stays off the map, seen or not.
    if (!marker->needsSighting || !marker->shown || !marker->isActiveAndEnabled()) continue;
    const engine::Vec3 feet = marker->transform().position();
    for (const Viewer& viewer : viewers) {
      if (InPlainSight(viewer, feet, marker->height, rule, physics)) {
        marker->lastSeenTime = now;
        break;
      }
    }
  }
}

void MinimapDisplay::OnLateUpdate() {
  if (engine::Image* image = marks.get()) Draw(*image);
}

void MinimapDisplay::Draw(engine::Image& image) const {
  image.strokes.clear();
  const engine::SceneObject* player = centre.get();
  if (!player) return;
  auto inside = [](const engine::Vec2& p) { return glm::length(p) <= 1.0f; };

  // Cover first, under the figures; an edge is drawn only when both its ends are on the map.
  for (const MinimapOutline* outline : runtime().FindObjectsOfType<MinimapOutline>()) {
    if (!outline->isActiveAndEnabled()) continue;
    const engine::Transform& t = outline->transform();
    const engine::Vec2 half = outline->size * 0.5f;
    const engine::Vec3 corners[4] = {
        t.TransformPoint({-half.x, 0, -half.y}), t.TransformPoint({half.x, 0, -half.y}),
        t.TransformPoint({half.x, 0, half.y}), t.TransformPoint({-half.x, 0, half.y})};
    for (int i = 0; i < 4; ++i) {
      const engine::Vec2 a = ToMap(corners[i]);
      const engine::Vec2 b = ToMap(corners[(i + 1) % 4]);
      if (inside(a) && inside(b)) image.strokes.push_back({a, b, kOutlineWidth, outline->color});
    }
  }

  std::vector<Blip> blips;
  VisibleBlips(blips);
  for (const Blip& blip : blips) image.strokes.push_back({blip.mapPosition, blip.mapPosition, kDotWidth, blip.marker->color});

  // The player's arrow: up on a view-up map; on a north-up map turned to where the player looks.
  engine::Vec2 ahead{0, 1};
  if (NorthUp()) {
    const engine::Vec3 forward = player->transform().forward();
    const engine::Vec2 flat(forward.x, forward.z);
    if (glm::length(flat) > 1e-5f) ahead = glm::normalize(flat);
  }
  const engine::Vec2 side(ahead.y, -ahead.x);
  const float size = 0.09f;
  const engine::Vec2 tip = ahead * size;
  const engine::Vec2 backLeft = -ahead * (size * 0.7f) - side * (size * 0.7f);
  const engine::Vec2 backRight = -ahead * (size * 0.7f) + side * (size * 0.7f);
  image.strokes.push_back({backLeft, tip, kArrowWidth, kPlayerArrow});
  image.strokes.push_back({backRight, tip, kArrowWidth, kPlayerArrow});
  image.strokes.push_back({backLeft, -ahead * (size * 0.3f), kArrowWidth, kPlayerArrow});
  image.strokes.push_back({backRight, -ahead * (size * 0.3f), kArrowWidth, kPlayerArrow});
}

void MinimapDisplay::Describe(engine::Describer<MinimapDisplay>& d) {
  d.Field("centre", &MinimapDisplay::centre);
  d.Field("rangeMetres", &MinimapDisplay::rangeMetres, engine::kNonNegative);
  d.Field("marks", &MinimapDisplay::marks);
  d.Field("northUp", &MinimapDisplay::northUp);
  d.Field("followSettings", &MinimapDisplay::followSettings);
  d.Field("seenSeconds", &MinimapDisplay::seenSeconds, engine::kNonNegative);
  d.Field("sightInterval", &MinimapDisplay::sightInterval, engine::kNonNegative);
  d.Field("spotterFieldOfView", &MinimapDisplay::spotterFieldOfView);
  d.Field("spotterEyeHeight", &MinimapDisplay::spotterEyeHeight);
  d.Field("sightBlockers", &MinimapDisplay::sightBlockers);
}

void RegisterMinimapComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<MinimapMarker>("MinimapMarker");
  registry.Register<MinimapOutline>("MinimapOutline");
  registry.Register<MinimapDisplay>("MinimapDisplay");
}

}  // namespace minimap
