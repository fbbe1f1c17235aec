#pragma once
// An enemy soldier's health and its damage entry point. Damage that leaves the health at 0 or
// below runs the soldier's death check, every time; damage it survives goes to its controller
// as a hit to react to. A disabled health (a dead soldier's) takes no damage at all.

#include "platform/engine/core/reflection.h"
#include "platform/fps/damage_receiver.h"

namespace soldiers {

class SoldierHealth : public fps::DamageReceiver {
 public:
  float health = 100;  // hit points; the soldier dies at 0 or below

  void ApplyDamage(const fps::Damage& hit) override;
  bool IsDown() const override { return !enabled() || health <= 0; }

  static void Describe(engine::Describer<SoldierHealth>& d);
};

}  // namespace soldiers
