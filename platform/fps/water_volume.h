#pragma once
// A body of water: a trigger collider on this object marks the water, `surfaceHeight` its
// surface. While the player is inside, the walker swims where the water at its feet is deeper
// than `swimDepth`, and the underwater view runs while the main camera is below the surface:
// the camera rig's viewUnderwater is set when it starts and cleared when it stops (or the
// player leaves the water).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/colliders.h"

namespace fps {

class CameraRig;
class WalkerViewState;

class WaterVolume : public engine::Component, public engine::TriggerListener {
 public:
  // ---- Scene settings ----
  float surfaceHeight = 0;  // m above this object's origin where the water surface lies
  float swimDepth = 1.2f;   // m of water above the feet from which the walker swims

  // ---- Run-time state ----
  bool playerInside = false;
  bool underwater = false;  // the underwater view of this volume runs

  // World height (m) of the surface.
  float SurfaceY() const;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Describe(engine::Describer<WaterVolume>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;
  void OnDisabled() override;

 private:
  void SetUnderwater(bool value);
  void Leave();

  engine::Ref<CameraRig> rig_;
  engine::Ref<WalkerViewState> walker_;
};

}  // namespace fps
