#include "platform/soldiers/enemy_soldier.h"

#include "platform/engine/navigation/nav_agent.h"

#include "platform/soldiers/soldier_ai.h"
#include "platform/soldiers/soldier_events.h"
#include "platform/soldiers/soldier_health.h"

namespace soldiers {

void EnemySoldier::DeathCheck() {
  // 1. Its own death.
  HandleOwnDeath();

  // 2. Counted once, whatever hits the body afterwards.
  if (!counted_) {
    AnnounceSoldierCounted(runtime(), *this);
    if (minimap::MinimapMarker* marker = Marker()) marker->Hide();
    counted_ = true;
  }

  // 3. Nothing left of it fights or takes damage.
  if (auto* ai = GetComponent<SoldierAI>()) ai->Stop();
  if (auto* health = GetComponent<SoldierHealth>()) health->SetEnabled(false);
}

void EnemySoldier::HandleOwnDeath() {
  if (dead_) return;
  dead_ = true;
  if (voice) voice->PlayOneShot(deathSound, 1.0f);
  // The body stays where it fell: off the navigation mesh, lying on its back.
  if (auto* agent = GetComponent<engine::NavAgent>()) agent->SetEnabled(false);
  const engine::Vec3 feet = transform().position();
  const engine::Vec3 facing = transform().eulerAngles();
  transform().SetPositionAndRotation(feet + engine::kUp * kLyingHeight, engine::Euler(-90, facing.y, 0));
}

minimap::MinimapMarker* EnemySoldier::Marker() const {
  if (minimapMarker) return minimapMarker.get();
  return object().GetComponentInChildren<minimap::MinimapMarker>(true);
}

void EnemySoldier::Describe(engine::Describer<EnemySoldier>& d) {
  d.Field("minimapMarker", &EnemySoldier::minimapMarker);
  d.Field("voice", &EnemySoldier::voice);
  d.Field("deathSound", &EnemySoldier::deathSound);
  d.Operation("DeathCheck", &EnemySoldier::DeathCheck);
}

}  // namespace soldiers
