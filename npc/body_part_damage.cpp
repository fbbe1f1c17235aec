#include "npc/body_part_damage.h"

#include "npc/ai.h"
#include "npc/character_damage.h"

namespace npc {

AI* BodyPartDamage::Agent() const {
  if (AI* named = AIComponent.get()) return named;
  return object().GetComponentInParent<AI>();
}

void BodyPartDamage::ApplyDamage(const fps::Damage& hit) {
  if (hit.amount <= 0) return;
  RememberHit(hit);
  AI* npc = Agent();
  if (!npc) return;
  CharacterDamage* body = npc->CharacterDamageComponent ? npc->CharacterDamageComponent.get()
                                                        : npc->GetComponent<CharacterDamage>();
  if (!body) return;
  // Scaling a copy leaves the caller's hit as RememberHit received it: 10 at multiplier 2 reaches
  // the body as 20.
  fps::Damage scaled = hit;
  scaled.amount = hit.amount * damageMultiplier;
  body->ApplyDamage(scaled);
}

bool BodyPartDamage::IsDown() const {
  const AI* npc = Agent();
  if (!npc) return false;
  const CharacterDamage* body = npc->CharacterDamageComponent ? npc->CharacterDamageComponent.get()
                                                              : npc->GetComponent<CharacterDamage>();
  return body && body->dead();
}

void BodyPartDamage::Describe(engine::Describer<BodyPartDamage>& d) {
  d.Field("AIComponent", &BodyPartDamage::AIComponent);
  d.Field("damageMultiplier", &BodyPartDamage::damageMultiplier);
}

}  // namespace npc
