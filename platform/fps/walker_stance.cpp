#include "platform/fps/walker_stance.h"

#include "platform/fps/player_walker.h"

namespace fps {

float WalkerStance::BodyHeight() const {
  const engine::CapsuleCollider* capsule = bodyCapsule.get();
  return capsule ? capsule->height : 0;
}

bool WalkerStance::Sprinting() const {
  const PlayerWalker* walker = GetComponent<PlayerWalker>();
  return walker && walker->sprintActive;
}

void WalkerStance::DropCarriedObject() { dropTime = static_cast<float>(runtime().clock().time()); }

void WalkerStance::Describe(engine::Describer<WalkerStance>& d) {
  d.Field("bodyCapsule", &WalkerStance::bodyCapsule);
  d.Field("leanObject", &WalkerStance::leanObject);
  d.Field("leanCollider", &WalkerStance::leanCollider);
  d.Field("leanAmount", &WalkerStance::leanAmount);
  d.Field("crouched", &WalkerStance::crouched);
  d.Field("prone", &WalkerStance::prone);
  d.Field("dropTime", &WalkerStance::dropTime);
  d.Operation("DropCarriedObject", &WalkerStance::DropCarriedObject);
}

}  // namespace fps
