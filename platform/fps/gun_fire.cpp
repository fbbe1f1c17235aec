#include "platform/fps/gun_fire.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"

namespace fps {
namespace {

// WeaponBehavior::reloadEnds when no reload has been started.
constexpr float kNoReload = -16;

}  // namespace

// A negative maxDegrees counts as 0 and gives the aim itself. With maxDegrees 4 and a random value
// of 0.25 the bullet leaves 4 * 0.5 = 2 degrees off: a quarter of the shots fall within half the
// radius, which holds a quarter of the disc's area.
engine::Vec3 SpreadDirection(const engine::Vec3& aim, float maxDegrees, engine::Random& random) {
  // The square root spreads the hits evenly over the cone's disc instead of bunching them in
  // the middle.
  const float off = std::max(0.0f, maxDegrees) * std::sqrt(random.Value());
  const float around = random.Range(0.0f, 360.0f);
  const engine::Quat frame = engine::LookRotation(aim);
  // Read from right to left: tilt forward by `off`, roll the result around the forward axis, then
  // carry it into the aim's frame. With tilt and roll swapped, the roll would turn forward about
  // itself and every pellet would be thrown to the same side.
  return engine::Normalized(frame * engine::AngleAxis(around, engine::kForward) *
                            engine::AngleAxis(off, engine::kRight) * engine::kForward);
}

engine::Vec3 SpreadAim(engine::Random& random, const engine::Vec3& aim, float spreadDegrees) {
  if (spreadDegrees <= 0) return aim;
  const float yaw = random.Range(-spreadDegrees, spreadDegrees);
  const float pitch = random.Range(-spreadDegrees, spreadDegrees);
  // Up or down about the aim's own sideways axis, then sideways about the world's up.
  engine::Vec3 side = glm::cross(engine::kUp, aim);
  if (glm::length(side) < 1e-4f) side = engine::kRight;
  const engine::Vec3 tilted = engine::AngleAxis(pitch, engine::Normalized(side)) * aim;
  return engine::Normalized(engine::AngleAxis(yaw, engine::kUp) * tilted);
}

void GunFire::OnStarted() {
  weapons_ = GetComponent<WeaponSet>();
  look_ = object().GetComponentInParent<MouseLook>();
}

// Searches on demand and keeps what it finds; while there is no rig or no player on it, the result
// is null and the next call tries again.
PlayerCharacter* GunFire::Player() {
  if (player) return player.get();
  if (const CameraRig* rig = CameraRig::OfMainCamera(runtime()); rig && rig->playerObj) {
    player = rig->playerObj->GetComponent<PlayerCharacter>();
  }
  return player.get();
}

// Never returns null, since the last resort is the weapon's own transform; callers use the result
// unchecked.
const engine::Transform* GunFire::Eyes() const {
  if (const CameraRig* rig = CameraRig::OfMainCamera(runtime())) {
    if (const engine::Transform* camera = rig->mainCameraTransform()) return camera;
  }
  // No rig: the weapon object sits under the camera.
  return transform().parent() ? transform().parent() : &transform();
}

void GunFire::OnUpdate() {
  const float deltaTime = runtime().clock().deltaTime();
  WeaponSet* weapons = weapons_.get();
  WeaponBehavior* weapon = weapons ? weapons->CurrentWeapon() : nullptr;
  const PlayerCharacter* shooter = Player();
  if (deltaTime <= 0 || !weapon || (shooter && shooter->dead())) return;
  const float now = static_cast<float>(runtime().clock().time());

  // A blade's trigger swings it.
  if (weapon->isMelee && weapon->triggerHeld) weapon->StartMeleeSwing();
  if (weapon->TakeMeleeStrike()) Strike(*weapon);
  if (weapon->isMelee) return;

  if (weapon->reloadEnds > kNoReload && !weapon->reloading()) {
    weapon->ammo = weapon->magazineSize;
    weapon->reloadEnds = kNoReload;
  }
  if (now < weapons->lastSwitchTime + weapon->readyTime) {
    // Still coming up after a switch: a pull now is spent, not kept for a shot once ready.
    weapon->TakeTriggerPull();
    return;
  }
  FireGun(*weapon, now, deltaTime);
}

void GunFire::FireGun(WeaponBehavior& weapon, float now, float deltaTime) {
  const bool pulled = weapon.TakeTriggerPull();
  // A pull on a dry gun clicks, reload or not; a held trigger clicks only once.
  if (pulled && weapon.Ammo() == 0) Announce(CombatEventKind::kEmptyMagazine, weapon);
  if (weapon.reloading() || !(weapon.triggerHeld || pulled)) return;
  if (!weapon.automatic && !pulled) return;
  const float interval = 1.0f / std::max(0.01f, weapon.fireRate);
  // A trigger held from rest fires now; a held one keeps the beat of its fire rate, several
  // shots in one long frame if the rate asks for it.
  if (weapon.nextShotTime < now - deltaTime) weapon.nextShotTime = now;
  while (now >= weapon.nextShotTime && weapon.Ammo() > 0) {
    Shoot(weapon, now);
    weapon.nextShotTime += interval;
    if (!weapon.automatic || !weapon.triggerHeld) break;  // one shot a pull, or a tap
  }
  if (weapon.Ammo() == 0 && !weapon.reloading()) weapon.StartReload();
}

CombatEvent GunFire::Announce(CombatEventKind kind, const WeaponBehavior& weapon) {
  CombatEvent event;
  event.kind = kind;
  event.shooter = Shooter::kPlayer;
  const PlayerCharacter* shooter = Player();
  event.source = shooter ? &shooter->object() : nullptr;
  event.weapon = &weapon;
  event.position = weapon.MuzzlePoint();
  event.origin = event.position;
  event.direction = Eyes()->forward();
  event.silenced = weapon.silentShots;
  event.reach = weapon.isMelee ? weapon.meleeRange : weapon.range;
  AnnounceCombat(runtime(), event);
  return event;
}

void GunFire::Shoot(WeaponBehavior& weapon, float now) {
  weapon.shootStartTime = now;
  weapon.ammo = weapon.Ammo() - 1;
  ++weapon.shotsFired;
  const engine::Transform* eyes = Eyes();
  const PlayerCharacter* shooter = Player();
  const float spread = shooter && shooter->aiming ? weapon.aimSpread : weapon.hipSpread;
  Announce(CombatEventKind::kShot, weapon);
  for (int pellet = 0; pellet < std::max(1, weapon.pellets); ++pellet) {
    const engine::Vec3 direction = SpreadDirection(eyes->forward(), spread, runtime().random());
    HitAlong(weapon, direction, weapon.range, weapon.damage, weapon.headShotMultiplier, false);
  }
  if (MouseLook* look = look_.get()) {
    look->AddRecoil(weapon.recoilUp, runtime().random().Range(-weapon.recoilSide, weapon.recoilSide));
  }
}

void GunFire::Strike(WeaponBehavior& weapon) {
  const engine::Transform* eyes = Eyes();
  // A swing shows as a shot from the eyes: nothing leaves a barrel.
  CombatEvent swing;
  swing.kind = CombatEventKind::kShot;
  const PlayerCharacter* shooter = Player();
  swing.source = shooter ? &shooter->object() : nullptr;
  swing.weapon = &weapon;
  swing.position = eyes->position();
  swing.origin = swing.position;
  swing.direction = eyes->forward();
  swing.silenced = true;
  swing.reach = weapon.meleeRange;
  AnnounceCombat(runtime(), swing);
  HitAlong(weapon, eyes->forward(), weapon.meleeRange, weapon.meleeDamage, 1, true);
}

bool GunFire::HitAlong(const WeaponBehavior& weapon, const engine::Vec3& direction, float range, float amount,
                       float headFactor, bool melee) {
  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  if (!physics) return false;
  PlayerCharacter* shooter = Player();
  engine::SceneObject* playerObject = shooter ? &shooter->object() : nullptr;
  const engine::Vec3 origin = Eyes()->position();
  for (const engine::PhysicsHit& hit : physics->RaycastAll(origin, direction, range, shotMask)) {
    if (!hit.object) continue;
    // The player's own colliders never stop the player's bullets.
    if (playerObject && hit.object->transform().IsChildOf(playerObject->transform())) continue;
    const DamageReceiver* receiver = hit.object->GetComponentInParent<DamageReceiver>();
    // A body already dead is no target: the bullet goes on, and nothing shows a hit on it.
    if (receiver && !receiver->alive()) continue;
    CombatEvent shot;
    shot.source = playerObject;
    shot.weapon = &weapon;
    shot.direction = direction;
    shot.origin = melee ? origin : weapon.MuzzlePoint();
    shot.silenced = weapon.silentShots;
    AnnounceCombat(runtime(), ImpactOf(shot, *hit.object, hit.point, hit.normal));
    // The first thing met stops the bullet; a wall takes no damage.
    if (!receiver) return false;
    const bool head = !melee && hit.point.y - receiver->transform().position().y >= headShotHeight;
    Damage damage;
    damage.hitPoint = hit.point;
    damage.amount = head ? amount * headFactor : amount;
    damage.attacker = playerObject;
    damage.isMelee = melee;
    damage.isHeadShot = head;
    DealDamage(*hit.object, damage);
    ++hits;
    if (head) ++headShots;
    lastHitWasHead = head;
    lastHitTime = static_cast<float>(runtime().clock().time());
    CombatEvent confirmed;
    confirmed.kind = CombatEventKind::kHitConfirmed;
    confirmed.source = playerObject;
    confirmed.struck = hit.object;
    confirmed.weapon = &weapon;
    confirmed.position = hit.point;
    confirmed.direction = direction;
    confirmed.amount = damage.amount;
    confirmed.head = head;
    confirmed.flesh = true;
    AnnounceCombat(runtime(), confirmed);
    if (!receiver->alive()) {
      confirmed.kind = CombatEventKind::kKillConfirmed;
      AnnounceCombat(runtime(), confirmed);
    }
    return true;
  }
  return false;
}

void GunFire::Describe(engine::Describer<GunFire>& d) {
  d.Field("shotMask", &GunFire::shotMask);
  d.Field("headShotHeight", &GunFire::headShotHeight);
  d.Field("player", &GunFire::player);
  d.Field("lastHitTime", &GunFire::lastHitTime);
  d.Field("lastHitWasHead", &GunFire::lastHitWasHead);
  d.Field("hits", &GunFire::hits);
  d.Field("headShots", &GunFire::headShots);
}

}  // namespace fps
