/*
 * Turns a struck object into a virtual ApplyDamage call on the first receiver at or above it.
 */
#include "platform/fps/damage_receiver.h"

namespace fps {

bool DealDamage(engine::SceneObject& target, const Damage& hit) {
  auto* receiver = target.GetComponentInParent<DamageReceiver>();
  if (!receiver) return false;
  receiver->ApplyDamage(hit);
  return true;
}

}  // namespace fps
