#include "effects/player_figure.h"

#include "platform/engine/core/scene_object.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/player_character.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/weapon_set.h"

namespace effects {

void PlayerFigure::OnStarted() {
  if (engine::SceneObject* p = player.get()) {
    stance_ = p->GetComponent<fps::WalkerStance>();
    view_ = p->GetComponent<fps::WalkerViewState>();
    character_ = p->GetComponent<fps::PlayerCharacter>();
  }
  if (engine::SceneObject* w = weapons.get()) set_ = w->GetComponent<fps::WeaponSet>();
}

void PlayerFigure::OnLateUpdate() {
  auto* figure = GetComponent<engine::PosedFigure>();
  if (!figure) return;
  engine::FigureStance shown = engine::FigureStance::Stand;
  if (const fps::WalkerViewState* view = view_.get(); view && view->swimming) {
    shown = engine::FigureStance::Swim;
  } else if (const fps::WalkerStance* stance = stance_.get()) {
    if (stance->prone) shown = engine::FigureStance::Prone;
    else if (stance->crouched) shown = engine::FigureStance::Crouch;
  }
  figure->stance = shown;
  figure->lean = stance_ ? stance_->leanAmount : 0;
  figure->aiming = character_ && character_->aiming;
  ShowGunInHand();
}

void PlayerFigure::ShowGunInHand() {
  const auto* figure = GetComponent<engine::PosedFigure>();
  engine::SceneObject* rack = figure ? figure->heldGun.get() : nullptr;
  const fps::WeaponSet* set = set_.get();
  const fps::WeaponBehavior* inHand = set ? set->CurrentWeapon() : nullptr;
  if (!rack || !inHand) return;
  const std::string& name = inHand->object().name();
  for (engine::Transform* child : rack->transform().children()) {
    engine::SceneObject& gun = child->object();
    const bool held = gun.name() == name;
    if (gun.activeSelf() != held) gun.SetActive(held);
  }
}

void PlayerFigure::Describe(engine::Describer<PlayerFigure>& d) {
  d.Field("player", &PlayerFigure::player);
  d.Field("weapons", &PlayerFigure::weapons);
}

}  // namespace effects
