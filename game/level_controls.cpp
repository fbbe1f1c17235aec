// The controls of the gameplay scene: pause, the result panels' buttons, the store link.

#include "game/game_manager.h"
#include "game/level_controller.h"
#include "game/sound_manager.h"
#include "platform/adsdk/test_panel.h"
#include "platform/engine/ui/settings_panel.h"
#include "platform/touch/touch_input.h"

namespace game {
namespace {

constexpr char kLevelSelectionScene[] = "LevelSelection";
constexpr char kMainMenuScene[] = "MainMenu";
constexpr char kLevelScene[] = "LEVEL";
constexpr char kModeSelectionScene[] = "ModeSelection";

}  // namespace

void GameController::PauseGame() {
  PlayClick();
  SetShown(MiniMap, false);
  SetShown(CrosshairCanvs, false);
  SetShown(PauseScreen, true);
  runtime().clock().SetTimeScale(0);
}

void GameController::PauseOnInput() {
  if (isFinishedLevel || !touch::Input(runtime()).pressed(touch::Button::Pause)) return;
  // An ad covers the screen and has its own close control; a pause opened under it would be
  // found, still open, when the ad closes.
  if (runtime().Find(adsdk::AdTestPanel::kObjectName) != nullptr) return;
  if (!PauseScreen || !PauseScreen->activeSelf()) {
    PauseGame();
    return;
  }
  // Back out one step: the settings panel over the pause panel first.
  for (auto* settings : PauseScreen->GetComponentsInChildren<engine::SettingsPanel>()) {
    if (settings->object().activeSelf()) {
      settings->Close();
      return;
    }
  }
  ResumeGame();
}

bool GameController::InLivePlay() {
  if (isFinishedLevel || runtime().clock().timeScale() == 0) return false;
  for (const auto* panel : {&PauseScreen, &LevelFail, &SuccessScreen}) {
    if (*panel && (*panel)->activeInHierarchy()) return false;
  }
  return runtime().Find(adsdk::AdTestPanel::kObjectName) == nullptr;
}

void GameController::OnLateUpdate() {
  if (InLivePlay()) touch::Input(runtime()).AllowPointerLock();
}

void GameController::ResumeGame() {
  PlayClick();
  runtime().clock().SetTimeScale(1);
  SetShown(PauseScreen, false);
  SetShown(MiniMap, true);
  SetShown(CrosshairCanvs, true);
}

void GameController::LeaveTo(std::string_view scene) {
  // The end-of-level freeze must not fall due on the way out and freeze the next scene.
  CancelInvoke("Showad");
  // Paused or frozen behind a result panel: the next scene must not start frozen. The new time
  // scale takes effect with the next frame, as the switch does, so setting it only once the load
  // is accepted keeps a failed load from unfreezing the world behind the panel.
  if (runtime().LoadScene(scene)) runtime().clock().SetTimeScale(1);
}

void GameController::replay() {
  PlayClick();
  const std::string scene = runtime().activeSceneName();
  LeaveTo(scene);
}

void GameController::moveToNextLevel() {
  PlayClick();
  LeaveTo(kLevelSelectionScene);
}

void GameController::moveToHome() {
  PlayClick();
  LeaveTo(kMainMenuScene);
}

void GameController::moveToSelection() {
  PlayClick();
  LeaveTo(kMainMenuScene);
}

void GameController::LeaveToIfBuilt(std::string_view scene) {
  if (!runtime().HasScene(scene)) {
    // No screen of the game is called that yet: stay, and leave the time scale as it is.
    runtime().log().Info("GameController: no scene '" + std::string(scene) + "' in this build; staying");
    return;
  }
  LeaveTo(scene);
}

void GameController::Goback() { LeaveToIfBuilt(kLevelScene); }

void GameController::ModeSelection() { LeaveToIfBuilt(kModeSelectionScene); }

void GameController::RateUs() {
  PlayClick();
  rateUs = runtime().build().storePagePrefix + runtime().app().identifier();
  runtime().app().OpenLink(rateUs);
}

void GameController::ShowRewardedVideo() { GameManager::Instance().IsForHealth = true; }

void GameController::levelFail() {
  failCause = FailCause::kNone;
  StartRoutine(LevelFailed());
}

}  // namespace game
