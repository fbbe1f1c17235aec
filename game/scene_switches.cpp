/*
 * Three unrelated components that each do their work once, at scene start; only the cut scene acts
 * later, through a delayed call.
 */
#include "game/scene_switches.h"

namespace game {
namespace {

constexpr float kCutSceneSeconds = 18;

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

// The call is made by name, so this string must match the operation registered in Describe.
void CutSceneController::OnStarted() { Invoke("CloseCameramove", kCutSceneSeconds); }

void CutSceneController::CloseCameramove() {
  SetShown(ShootingControls, true);
  SetShown(Cam, false);
}

void CutSceneController::Describe(engine::Describer<CutSceneController>& d) {
  d.Field("ShootingControls", &CutSceneController::ShootingControls);
  d.Field("Cam", &CutSceneController::Cam);
  d.Operation("CloseCameramove", &CutSceneController::CloseCameramove);
}

void ControllerScript::OnStarted() { SetShown(GameplayCanvas, true); }

void ControllerScript::Describe(engine::Describer<ControllerScript>& d) {
  d.Field("GameplayCanvas", &ControllerScript::GameplayCanvas);
}

// The time scale carries over a scene change, so a scene entered from a paused one would otherwise
// start frozen.
void myscript::OnStarted() { runtime().clock().SetTimeScale(1); }

}  // namespace game
