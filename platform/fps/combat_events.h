#pragma once
// The fights' events: what the player's guns, the enemy soldiers and the NPCs announce, once each,
// for whoever shows or sounds them (the HUD's confirmations, the shot effects, the game's sound).
// The fighters know nothing of their listeners; a listener never changes a game field.
//
// Listeners are registered once at start-up, next to the component kinds, and are process-wide
// like the type registry; each call gets the runtime, so a listener finds its own state there.
// Main thread only. An event's pointers are valid for the call only.

#include "platform/engine/math/math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace fps {

class WeaponBehavior;

enum class CombatEventKind {
  // A gun fired one shot (all its pellets) or a blade swung: `position` is the muzzle (the eyes
  // for the player's blade), `direction` the aim. `silenced` for a gun whose shots are not heard.
  kShot,
  // The player pulled the trigger of a gun with an empty magazine.
  kEmptyMagazine,
  // A reload began (the player's gun; `weapon` names it).
  kReloadStarted,
  // A shot (or one pellet) met something at `position`, whose surface faces `normal`; `flesh`
  // when it was a figure (a damage receiver), else level geometry. `struck` is what it met.
  kImpact,
  // The player's shot hurt a damage receiver; `head` for a head shot, `amount` the damage.
  kHitConfirmed,
  // The player's shot (or strike) killed what it hit.
  kKillConfirmed,
  // The player took damage `amount`; `position` is where the attacker stood when known (else the
  // player's own position), `source` the attacker. `shooter` is not known where the damage lands
  // and stays at its default: go by `source`.
  kPlayerHit,
  // A shot not aimed by the player passed within a couple of metres of the player's head without
  // hitting: `position` is the closest point of its line to the head.
  kNearMiss,
};

enum class Shooter { kPlayer, kSoldier, kNpc };

struct CombatEvent {
  CombatEventKind kind = CombatEventKind::kShot;
  Shooter shooter = Shooter::kPlayer;
  // Who fired (a shot, an impact, a near miss) or who attacked the player; may be null.
  const engine::SceneObject* source = nullptr;
  // What a shot met (impact), or what the player hit or killed (confirmations); may be null.
  const engine::SceneObject* struck = nullptr;
  // The player's weapon for the player's own events; null for soldiers and NPCs.
  const WeaponBehavior* weapon = nullptr;
  engine::Vec3 position{0.0f};
  engine::Vec3 direction{0.0f, 0.0f, 1.0f};
  engine::Vec3 normal{0.0f, 1.0f, 0.0f};
  float amount = 0;
  bool head = false;
  bool flesh = false;
  bool silenced = false;
  // Where the shot started (the muzzle) for an impact or a near miss, so a tracer can be drawn
  // from it; for the player's shots the bullets themselves leave from the eyes.
  engine::Vec3 origin{0.0f};
  // For a shot: metres a bullet may fly (the gun's range), so a miss has an end to draw to.
  float reach = 0;
};

using CombatListener = void (*)(engine::Runtime& runtime, const CombatEvent& event);

// Adding a listener that is already there does nothing, so start-up code may run twice.
void SubscribeCombat(CombatListener listener);
void UnsubscribeCombat(CombatListener listener);
// Calls every listener, in the order they subscribed.
void AnnounceCombat(engine::Runtime& runtime, const CombatEvent& event);

// How close (m) to the player's head a shot passes to be a near miss.
inline constexpr float kNearMissRadius = 2.0f;

// A shot not aimed by the player flew from `from` to `stop` (where it hit something, or the end
// of its reach) without hitting the player: when that line passes within kNearMissRadius of the
// head of a living player, announces a near miss with `shot`'s shooter and source. True when it
// did.
bool AnnounceIfNearMiss(engine::Runtime& runtime, const CombatEvent& shot, const engine::Vec3& from,
                        const engine::Vec3& stop);

}  // namespace fps
