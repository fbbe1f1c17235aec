#include "platform/fps/combat_events.h"

#include <algorithm>
#include <vector>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/player_character.h"
#include "platform/fps/walker_stance.h"

namespace fps {
namespace {

std::vector<CombatListener>& Listeners() {
  static std::vector<CombatListener> listeners;
  return listeners;
}

}  // namespace

void SubscribeCombat(CombatListener listener) {
  auto& listeners = Listeners();
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void UnsubscribeCombat(CombatListener listener) {
  auto& listeners = Listeners();
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnnounceCombat(engine::Runtime& runtime, const CombatEvent& event) {
  auto& listeners = Listeners();
  if (listeners.empty()) return;
  // A listener may unsubscribe itself; walk a copy (a handful of pointers, a shot at most).
  const std::vector<CombatListener> copy = listeners;
  for (CombatListener listener : copy) listener(runtime, event);
}

namespace {

// A standing player's head height over the feet when the walker's stance does not say.
constexpr float kDefaultHeadHeight = 1.6f;

engine::Vec3 HeadOf(const PlayerCharacter& player) {
  const WalkerStance* stance = player.GetComponent<WalkerStance>();
  const float height = stance && stance->BodyHeight() > 0 ? 0.9f * stance->BodyHeight() : kDefaultHeadHeight;
  return player.transform().position() + engine::kUp * height;
}

}  // namespace

bool AnnounceIfNearMiss(engine::Runtime& runtime, const CombatEvent& shot, const engine::Vec3& from,
                        const engine::Vec3& stop) {
  if (shot.shooter == Shooter::kPlayer) return false;
  for (const PlayerCharacter* player : runtime.FindObjectsOfType<PlayerCharacter>()) {
    if (player->dead() || !player->isActiveAndEnabled()) continue;
    const engine::Vec3 head = HeadOf(*player);
    const engine::Vec3 line = stop - from;
    const float length2 = glm::dot(line, line);
    const float along = length2 > 0 ? std::clamp(glm::dot(head - from, line) / length2, 0.0f, 1.0f) : 0.0f;
    const engine::Vec3 closest = from + line * along;
    if (engine::Distance(closest, head) > kNearMissRadius) continue;
    CombatEvent miss;
    miss.kind = CombatEventKind::kNearMiss;
    miss.shooter = shot.shooter;
    miss.source = shot.source;
    miss.position = closest;
    miss.direction = shot.direction;
    miss.origin = from;
    miss.silenced = shot.silenced;
    AnnounceCombat(runtime, miss);
    return true;
  }
  return false;
}

}  // namespace fps
