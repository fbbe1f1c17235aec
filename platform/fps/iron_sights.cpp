/*
 * Places the view weapon each frame as its rest position plus aim, bob, jump and sway offsets. The
 * update order matters: aimWeight moves first because Bob shrinks with it, and PlaceWeapon then
 * uses both results. The character's aiming flag drives the weight, and the walker's view state
 * decides whether the weapon bobs or settles.
 */
#include "platform/fps/iron_sights.h"

#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/gun_sway.h"
#include "platform/fps/player_character.h"
#include "platform/fps/walker_view_state.h"

namespace fps {
namespace {

constexpr float kTwoPi = 6.28318530718f;
// The bob shrinks to this share of itself on the sights.
constexpr float kAimedBobShare = 0.2f;
// 1/s at which the bob settles once the walker stops.
constexpr float kBobSettleSpeed = 6.0f;

}  // namespace

void IronSights::OnCreated() {
  character_ = GetComponent<PlayerCharacter>();
  walker_ = GetComponent<WalkerViewState>();
}

void IronSights::OnStarted() {
  if (character_) weapon_ = character_->weaponObject;
  // Captured once, before the first placement; read any later, it would already contain aim and
  // bob offsets, and the weapon would rest in the wrong spot.
  if (weapon_) restPosition_ = weapon_->transform().localPosition();
}

void IronSights::OnUpdate() {
  const float deltaTime = runtime().clock().deltaTime();
  const bool aiming = character_ && character_->aiming;
  // Moves at a steady rate and stops exactly at 0 or 1; an aimSpeed of 5 would raise the sights in
  // 0.2 s.
  aimWeight = engine::MoveTowards(aimWeight, aiming ? 1.0f : 0.0f, aimSpeed * deltaTime);
  Bob(deltaTime);
  PlaceWeapon();
}

void IronSights::Bob(float deltaTime) {
  const WalkerViewState* walker = walker_.get();
  const bool onFoot = walker && walker->moving() && !walker->jumping && walker->fallingDistance <= 0;
  if (!onFoot) {
    const float settle = deltaTime * kBobSettleSpeed;
    // Eases out from wherever the bob stood, so stopping or leaving the ground doesn't snap the
    // weapon back.
    sideOffset = engine::Lerp(sideOffset, 0, settle);
    raiseOffset = engine::Lerp(raiseOffset, 0, settle);
    return;
  }
  const float pace = walker->sprinting() ? sprintBobFactor : 1.0f;
  // One cycle is a phase of 1, a full turn of the sine, so wrapping leaves no jump and keeps the
  // number small enough to stay precise.
  bobPhase_ = std::fmod(bobPhase_ + deltaTime * bobSpeed * pace, 1.0f);
  // Sprinting both quickens and widens the bob. With a sprint factor of 1.5, the size is 1.5 from
  // the hip, 0.9 halfway to the sights and 0.3 fully on them.
  const float size = pace * engine::Lerp(1.0f, kAimedBobShare, aimWeight);
  // One sideways swing per cycle, a dip at every step (twice per cycle).
  const float swing = std::sin(kTwoPi * bobPhase_);
  // At phase 0.25 the weapon is fully to one side and at 0.75 fully to the other, lowest both
  // times; at 0 and 0.5 it passes the centre at full height.
  sideOffset = swing * bobSide * size;
  raiseOffset = -std::abs(swing) * bobRaise * size;
}

void IronSights::PlaceWeapon() {
  engine::SceneObject* weapon = weapon_.get();
  if (!weapon) return;
  engine::Vec3 sway{0, 0, 0};
  if (const GunSway* gunSway = weapon->GetComponent<GunSway>()) sway = {gunSway->localSide, gunSway->localRaise, 0};
  const engine::Vec3 bob{sideOffset, raiseOffset + jumpOffset, 0};
  // Built from the rest position every time, so offsets never pile up; a local position set
  // elsewhere is overwritten at the next update.
  weapon->transform().SetLocalPosition(restPosition_ + aimOffset * aimWeight + bob + sway);
}

void IronSights::Describe(engine::Describer<IronSights>& d) {
  d.Field("cameraPositionBob", &IronSights::cameraPositionBob);
  d.Field("cameraAngleBob", &IronSights::cameraAngleBob);
  d.Field("walkStrafeRoll", &IronSights::walkStrafeRoll);
  d.Field("sprintStrafeRoll", &IronSights::sprintStrafeRoll);
  d.Field("lookRoll", &IronSights::lookRoll);
  d.Field("underwaterLookRoll", &IronSights::underwaterLookRoll);
  d.Field("slowMotionLookRoll", &IronSights::slowMotionLookRoll);
  d.Field("rollReturnSpeed", &IronSights::rollReturnSpeed);
  d.Field("underwaterRollReturnSpeed", &IronSights::underwaterRollReturnSpeed);
  d.Field("bobSide", &IronSights::bobSide);
  d.Field("bobRaise", &IronSights::bobRaise);
  d.Field("bobSpeed", &IronSights::bobSpeed);
  d.Field("sprintBobFactor", &IronSights::sprintBobFactor);
  d.Field("aimOffset", &IronSights::aimOffset);
  d.Field("aimSpeed", &IronSights::aimSpeed);
}

}  // namespace fps
