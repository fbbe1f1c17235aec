#include "platform/fps/player_hit_log.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/physics/character_controller.h"
#include "platform/fps/walker_stance.h"

namespace fps {
namespace {

// The attacker's kind, told by the brain it carries. The fighters live above this package, so
// they are known by their registered type names.
std::string KindOf(const engine::SceneObject* attacker) {
  if (!attacker) return "world";
  for (const auto& component : attacker->components()) {
    const engine::TypeInfo* type = component->typeInfo();
    if (!type) continue;
    if (type->name == "SoldierAI") return "soldier";
    if (type->name == "AI") return "npc";
  }
  return "other";
}

}  // namespace

const char* StanceName(PlayerStance stance) {
  switch (stance) {
    case PlayerStance::kCrouched:
      return "crouched";
    case PlayerStance::kProne:
      return "prone";
    case PlayerStance::kStanding:
      break;
  }
  return "standing";
}

PlayerStance StanceOf(const engine::SceneObject& player) {
  const WalkerStance* stance = player.GetComponent<WalkerStance>();
  if (!stance) return PlayerStance::kStanding;
  if (stance->prone) return PlayerStance::kProne;
  if (stance->crouched) return PlayerStance::kCrouched;
  return PlayerStance::kStanding;
}

float PlayerSpeed(const engine::SceneObject& player) {
  const engine::CharacterController* capsule = player.GetComponent<engine::CharacterController>();
  if (!capsule) return 0;
  const engine::Vec3 velocity = capsule->velocity();
  return std::hypot(velocity.x, velocity.z);
}

PlayerHitRecord DescribePlayerHit(const engine::SceneObject& player, const Damage& hit, float now) {
  PlayerHitRecord record;
  record.time = now;
  const engine::SceneObject* attacker = hit.attacker.get();
  record.attacker = attacker ? attacker->name() : "";
  record.kind = KindOf(attacker);
  record.weapon = hit.isMelee ? "melee" : hit.isExplosion ? "explosion" : "shot";
  if (attacker) record.distance = engine::Distance(attacker->transform().position(), player.transform().position());
  record.moving = PlayerSpeed(player) > kPlayerMovingSpeed;
  record.stance = StanceOf(player);
  record.amount = hit.amount;
  return record;
}

std::string FormatPlayerHit(const PlayerHitRecord& record) {
  char line[256];
  std::snprintf(line, sizeof line, "player hit: by %s (%s, %s) from %.1f m, %s, %s, %.0f hp",
                record.attacker.empty() ? "-" : record.attacker.c_str(), record.kind.c_str(), record.weapon.c_str(),
                record.distance, record.moving ? "moving" : "still", StanceName(record.stance), record.amount);
  return line;
}

std::string SummarizePlayerHits(const std::vector<PlayerHitRecord>& hits) {
  int soldier = 0, npc = 0, other = 0, moving = 0, crouched = 0, prone = 0;
  float distance = 0, damage = 0;
  for (const PlayerHitRecord& hit : hits) {
    if (hit.kind == "soldier") ++soldier;
    else if (hit.kind == "npc") ++npc;
    else ++other;
    if (hit.moving) ++moving;
    if (hit.stance == PlayerStance::kCrouched) ++crouched;
    if (hit.stance == PlayerStance::kProne) ++prone;
    distance += hit.distance;
    damage += hit.amount;
  }
  const float mean = hits.empty() ? 0 : distance / static_cast<float>(hits.size());
  char line[256];
  std::snprintf(line, sizeof line,
                "hits=%zu hits_soldier=%d hits_npc=%d hits_other=%d hit_mean_m=%.1f hits_moving=%d hits_crouched=%d "
                "hits_prone=%d hit_damage=%.0f",
                hits.size(), soldier, npc, other, mean, moving, crouched, prone, damage);
  return line;
}

}  // namespace fps
