/*
 * Remembers the walker that entered the trigger and, while it is inside, updates its swimming
 * state and the camera rig's underwater view. Leaving the trigger and disabling the volume both
 * end in Leave, which resets the two.
 */
#include "platform/fps/water_volume.h"

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/walker_view_state.h"

namespace fps {

float WaterVolume::SurfaceY() const { return transform().position().y + surfaceHeight; }

void WaterVolume::OnStarted() { rig_ = CameraRig::OfMainCamera(runtime()); }

void WaterVolume::OnTriggerEnter(engine::Collider& other) {
  WalkerViewState* walker = other.object().GetComponent<WalkerViewState>();
  if (!walker) return;
  walker_ = walker;
  playerInside = true;
}

void WaterVolume::OnTriggerExit(engine::Collider& other) {
  // Other objects cross the trigger too; only the remembered walker's own object ends the stay.
  if (walker_ && &other.object() == &walker_->object()) Leave();
}

void WaterVolume::OnDisabled() {
  if (playerInside) Leave();
}

void WaterVolume::OnUpdate() {
  WalkerViewState* walker = walker_.get();
  if (!playerInside || !walker) return;
  const float surface = SurfaceY();
  // With the surface at 3 m and a swimDepth of 1.2, feet at 1.5 m swim and feet at 2 m do not.
  walker->swimming = surface - walker->transform().position().y > swimDepth;
  walker->waterSurface = surface;
  const CameraRig* rig = rig_.get();
  const engine::Transform* camera = rig ? rig->mainCameraTransform() : nullptr;
  SetUnderwater(camera && camera->position().y < surface);
}

void WaterVolume::Leave() {
  if (WalkerViewState* walker = walker_.get()) walker->swimming = false;
  SetUnderwater(false);
  playerInside = false;
  walker_ = nullptr;
}

void WaterVolume::SetUnderwater(bool value) {
  // Writing only on a change keeps a volume whose view is already off from clearing the rig's flag
  // every frame.
  if (underwater == value) return;
  underwater = value;
  if (CameraRig* rig = rig_.get()) rig->viewUnderwater = value;
}

void WaterVolume::Describe(engine::Describer<WaterVolume>& d) {
  d.Field("surfaceHeight", &WaterVolume::surfaceHeight);
  d.Field("swimDepth", &WaterVolume::swimDepth);
}

}  // namespace fps
