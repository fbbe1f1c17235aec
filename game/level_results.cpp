// How a mission ends: the success and fail routines and the freeze behind the result panel.

#include "game/level_controller.h"
#include "game/level_table.h"
#include "game/saved_keys.h"

namespace game {
namespace {

constexpr double kSuccessPanelDelay = 1.5;  // scaled seconds from the win to the panel
constexpr double kFailPanelDelay = 1.6;     // scaled seconds from the loss to the panel
// The game moves on this long behind a result panel before it freezes.
constexpr float kFreezeDelay = 0.3f;

}  // namespace

engine::Routine GameController::LevelSuccess() {
  // 1. The level is over: no countdown, no second win.
  isFinishedLevel = true;
  SetShown(MiniMap, false);
  SetShown(CrosshairCanvs, false);

  // 2-4.
  co_await engine::Seconds(kSuccessPanelDelay);
  Invoke("Showad", kFreezeDelay);
  SetShown(SuccessScreen, true);

  // 5. Coins for levels up to kLastRewardedLevel, and the progress counter one step at most: it
  // never jumps to the level won, and a replay below it leaves it alone. Pay and progress are
  // saved together, so a kill or a quit right after the win keeps both or neither.
  engine::KeyStore& keys = runtime().keys();
  const int32_t level = keys.GetInt(keys::kLevel);
  if (level <= kLastRewardedLevel) {
    keys.Apply(engine::KeyBatch()
                   .Add(keys::kGameCurrency, kWinReward)
                   .AddWhileBelow(keys::kLevelInfo, 1, engine::SaturatingAdd(level, 1)));
    runtime().log().Info(std::to_string(keys.GetInt(keys::kLevelInfo)));
  }
}

std::string_view GameController::FailCauseWords(FailCause cause) {
  switch (cause) {
    case FailCause::kTimeUp: return "TIME'S UP";
    case FailCause::kShotDown: return "SHOT DOWN";
    case FailCause::kNone: break;
  }
  return {};
}

engine::Routine GameController::LevelFailedByPlayerDeath() {
  failCause = FailCause::kShotDown;
  return LevelFailed();
}

engine::Routine GameController::LevelFailed() {
  // 1. Starters that need a guard check isFinishedLevel themselves: the countdown sets it just
  // before it starts this routine.
  isFinishedLevel = true;
  SetShown(MiniMap, false);
  SetShown(CrosshairCanvs, false);

  // 2-3.
  co_await engine::Seconds(kFailPanelDelay);
  SetShown(LevelFail, true);
  if (engine::Label* cause = FailCauseText.get()) {
    cause->text = std::string(FailCauseWords(failCause));
    cause->SetEnabled(!cause->text.empty());
  }
  if (IsFromInnocent) {
    SetShown(FailedReasonText, true);
    IsFromInnocent = false;
  }

  // 4-6.
  SetShown(CrosshairCanvs, false);
  runtime().log().Info("Level Failed");
  Invoke("Showad", kFreezeDelay);
}

void GameController::Showad() { runtime().clock().SetTimeScale(0); }

}  // namespace game
