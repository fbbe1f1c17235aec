#pragma once
// The player's body as the third-person camera shows it: the same soldier figure as everyone's,
// told each frame how the player stands (standing, crouched, prone or swimming), how far it leans,
// whether it aims, and which gun it holds (the child of the figure's held-gun rack named as the
// weapon in hand). It sits on the body object beside its PosedFigure and only draws: nothing of
// the player is read back from it.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {
class PlayerCharacter;
class WalkerStance;
class WalkerViewState;
class WeaponSet;
}  // namespace fps

namespace effects {

class PlayerFigure : public engine::Component {
 public:
  // ---- Scene settings ----
  engine::Ref<engine::SceneObject> player;   // carries the stance, the view state and the character
  engine::Ref<engine::SceneObject> weapons;  // carries the weapon set

  static void Describe(engine::Describer<PlayerFigure>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;

 private:
  void ShowGunInHand();

  engine::Ref<fps::WalkerStance> stance_;
  engine::Ref<fps::WalkerViewState> view_;
  engine::Ref<fps::PlayerCharacter> character_;
  engine::Ref<fps::WeaponSet> set_;
};

}  // namespace effects
