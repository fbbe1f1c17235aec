#pragma once
// The one entry point for damage: the player's weapons and the NPCs' attacks hurt whatever
// derives from this base (the player, enemy soldiers, the NPC side's damage components),
// without knowing what it is.

#include "platform/engine/core/handle.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

// One hit, as the attacker delivers it.
struct Damage {
  engine::Vec3 hitPoint{0, 0, 0};       // world position of the hit, metres
  float amount = 0;                     // hit points taken away; 0 or less does nothing
  engine::Ref<engine::SceneObject> attacker;  // who dealt it; empty for the world (falls, water)
  bool isExplosion = false;             // splash damage rather than a direct hit
  bool isMelee = false;                 // a strike at arm's length rather than a shot
  bool isHeadShot = false;              // a shot to the head (its amount already counts it)
};

class DamageReceiver : public engine::Component {
 public:
  // Takes one hit. What the hit does is the receiver's own business.
  virtual void ApplyDamage(const Damage& hit) = 0;
  // Down for good (dead): further hits change nothing. What never dies says false.
  virtual bool IsDown() const { return false; }

  // The last hit taken, for whoever reacts to it (retaliation, hit direction on the HUD).
  const Damage& lastHit() const { return lastHit_; }

 protected:
  void RememberHit(const Damage& hit) { lastHit_ = hit; }

 private:
  Damage lastHit_;
};

// Hands the hit to the first damage receiver on the object or its parents (a bullet that hits
// an arm reaches the soldier). False when nothing there takes damage.
bool DealDamage(engine::SceneObject& target, const Damage& hit);

}  // namespace fps
