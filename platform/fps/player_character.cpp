#include "platform/fps/player_character.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/combat_events.h"

namespace fps {

void PlayerCharacter::ApplyDamage(const Damage& hit) {
  if (dead_ || hit.amount <= 0) return;
  RememberHit(hit);
  hitLog.push_back(DescribePlayerHit(object(), hit, static_cast<float>(runtime().clock().time())));
  runtime().log().Info(FormatPlayerHit(hitLog.back()));
  hitPoints = std::max(0.0f, hitPoints - hit.amount);
  CombatEvent event;
  event.kind = CombatEventKind::kPlayerHit;
  event.source = hit.attacker.get();
  event.amount = hit.amount;
  event.position = hit.attacker ? hit.attacker->transform().position() : transform().position();
  event.head = hit.isHeadShot;
  AnnounceCombat(runtime(), event);
  if (hitPoints < 1) Die();
}

PlayerWalker* PlayerCharacter::FindWalker() const {
  if (walker) return walker.get();
  return GetComponent<PlayerWalker>();
}

void PlayerCharacter::Die() {
  dead_ = true;
  PlayerWalker* body = FindWalker();

  // 1. Real time again.
  slowMotionActive = false;

  // 2. The death sound; drowning has a clip of its own.
  if (effectsSource) {
    const bool drowned = body && body->drowning && !drownedSound.empty();
    effectsSource->PlayOneShot(drowned ? drownedSound : deathSound, 1.0f);
  }

  // 3. The body stops where it fell.
  if (body) {
    body->SetMovementInput({0, 0});
    body->CancelSprint();
  }

  // 4. The level ends as a failure.
  FailLevelOnPlayerDeath(runtime());
}

bool FailLevelOnPlayerDeath(engine::Runtime& runtime) {
  engine::SceneObject* controllerObject = runtime.Find(kLevelControllerObject);
  if (!controllerObject) {
    runtime.log().Warning(std::string("player died but there is no active '") + kLevelControllerObject + "'");
    return false;
  }
  for (const auto& component : controllerObject->components()) {
    const engine::TypeInfo* type = component->typeInfo();
    if (!type || !type->FindRoutine(kLevelFailedRoutine)) continue;
    // A death after the level was won or lost changes nothing: no second result panel.
    if (const engine::FieldInfo* finished = type->FindField(kLevelFinishedField)) {
      const nlohmann::json value = finished->read(*component);
      if (value.is_boolean() && value.get<bool>()) return true;
    }
    component->StartRoutine(type->FindRoutine(kLevelFailedByDeathRoutine) ? kLevelFailedByDeathRoutine
                                                                          : kLevelFailedRoutine);
    return true;
  }
  runtime.log().Warning(std::string("player died but '") + kLevelControllerObject + "' has no routine '" +
                        kLevelFailedRoutine + "'");
  return false;
}

void PlayerCharacter::Describe(engine::Describer<PlayerCharacter>& d) {
  d.Field("hitPoints", &PlayerCharacter::hitPoints);
  d.Field("slowMotionActive", &PlayerCharacter::slowMotionActive);
  d.Field("effectsSource", &PlayerCharacter::effectsSource);
  d.Field("deathSound", &PlayerCharacter::deathSound);
  d.Field("drownedSound", &PlayerCharacter::drownedSound);
  d.Field("walker", &PlayerCharacter::walker);
  d.Field("weaponObject", &PlayerCharacter::weaponObject);
  d.Field("removeRootOnStart", &PlayerCharacter::removeRootOnStart);
  d.Field("aiming", &PlayerCharacter::aiming);
}

}  // namespace fps
