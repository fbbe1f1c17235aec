#include "platform/fps/hit_marker.h"

#include "platform/engine/core/scene_object.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/gun_fire.h"

namespace fps {

void HitMarker::OnStarted() {
  image_ = GetComponent<engine::Image>();
  if (!image_) {
    runtime().log().Warning("HitMarker: no Image on '" + object().path() + "' to show hits with");
    return;
  }
  image_->SetEnabled(false);
  // Four ticks on the diagonals, clear of the crosshair's middle, unless the scene drew its own.
  if (image_->strokes.empty()) {
    for (const engine::Vec2 way : {engine::Vec2{1, 1}, engine::Vec2{-1, 1}, engine::Vec2{1, -1}, engine::Vec2{-1, -1}}) {
      image_->strokes.push_back({way * 0.45f, way * 0.95f, 2.5f, {1, 1, 1, 1}});
    }
  }
}

void HitMarker::OnLateUpdate() {
  engine::Image* image = image_.get();
  if (!image) return;
  const GunFire* gun = gunFire.get();
  const float now = static_cast<float>(runtime().clock().time());
  // A hit at 12.0 s with showTime 0.2 shows until 12.2, and a newer hit extends that. The hits
  // test keeps the marker hidden before the first hit, however long showTime is.
  const bool show = gun && gun->hits > 0 && now < gun->lastHitTime + showTime;
  if (show) image->color = gun->lastHitWasHead ? headColor : bodyColor;
  // Touches the image only when its state has to change.
  if (image->enabled() != show) image->SetEnabled(show);
}

bool HitMarker::showing() const { return image_ && image_->isActiveAndEnabled(); }

void HitMarker::Describe(engine::Describer<HitMarker>& d) {
  d.Field("gunFire", &HitMarker::gunFire);
  d.Field("showTime", &HitMarker::showTime);
  d.Field("bodyColor", &HitMarker::bodyColor);
  d.Field("headColor", &HitMarker::headColor);
}

}  // namespace fps
