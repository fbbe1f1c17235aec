#include "game/level_controller.h"

#include <algorithm>
#include <cmath>

#include "game/game_manager.h"
#include "game/level_table.h"
#include "game/saved_keys.h"
#include "platform/fps/player_character.h"

namespace game {
namespace {

constexpr float kFullHealth = 100;
constexpr float kHealthBarScale = 100;
// The countdown turns red below this many seconds and stays red.
constexpr float kWarningSeconds = 10;
const engine::Color kWarningRed{1, 0, 0, 1};

// Two digits for 0-9, plain decimal above.
void TwoDigits(int32_t value, std::string& out) {
  out.clear();
  if (value <= 9) out.push_back('0');
  out += std::to_string(value);
}

}  // namespace

void GameController::SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void GameController::OnStarted() { StartLevel(); }

void GameController::OnDestroyed() { GameManager::Instance().IsForHealth = false; }

void GameController::StartLevel() {
  engine::KeyStore& keys = runtime().keys();

  // 1-2. The car index is only kept; the kill counter starts from nothing.
  CurrentCarIndex = keys.GetInt(keys::kSelectedCarIndex);
  GameManager::Instance().KilledEnemiesCount = 0;

  // 3. The saved level, for whoever reads the log.
  const int32_t level = keys.GetInt(keys::kLevel);
  runtime().log().Info("Level No . : " + std::to_string(level));

  // 4. The level table's row; a number with no row changes nothing.
  const LevelRow* row = FindLevelRow(level);
  if (!row) return;
  const auto entry = static_cast<size_t>(row->layout);
  if (entry < Levels.size() && Levels[entry]) {
    Levels[entry]->SetActive(true);
  } else {
    runtime().log().Warning("GameController has no layout for level " + std::to_string(level));
  }
  if (FpsPlyer && entry < Spawnpoints.size() && Spawnpoints[entry]) {
    // Only the position: the player keeps the rotation the scene gave it.
    FpsPlyer->transform().SetPosition(Spawnpoints[entry]->transform().position());
  } else {
    runtime().log().Warning("GameController has no spawn point or player for level " + std::to_string(level));
  }
  timer = row->timeLimitSeconds;
  TotalLevelEnemies = row->enemiesToKill;
}

void GameController::OnUpdate() {
  // 1-2. What the HUD shows.
  ShowKillCounter();
  ShowHealthBar();

  // 3. The win test comes before the countdown, so a last kill in the countdown's last frame
  // still wins.
  if (GameManager::Instance().KilledEnemiesCount >= TotalLevelEnemies && !isFinishedLevel) {
    StartRoutine(LevelSuccess());
  }

  // 4-5.
  Timer();
  LevelMaker();
  PauseOnInput();
}

void GameController::ShowKillCounter() {
  if (!DeadEnemiesCount) return;
  std::string& text = DeadEnemiesCount->text;
  text = std::to_string(GameManager::Instance().KilledEnemiesCount);
  text.push_back('/');
  text += std::to_string(TotalLevelEnemies);
}

void GameController::ShowHealthBar() {
  const auto* player = FpsPlyer ? FpsPlyer->GetComponent<fps::PlayerCharacter>() : nullptr;
  if (!player) return;
  // Whole hit points only: 99.7 shows as 0.99 of the bar.
  PlayerHealth = static_cast<int32_t>(player->hitPoints);
  if (HEALTHbAR) HEALTHbAR->fillAmount = static_cast<float>(PlayerHealth) / kHealthBarScale;
}

void GameController::Timer() {
  if (!isFinishedLevel) {
    if (timer > 0) {
      timer -= runtime().clock().deltaTime();
      // The frame that crosses zero shows 00 : 00; the level fails on the next one.
      const int32_t whole = std::max<int32_t>(0, static_cast<int32_t>(timer));
      min = whole / 60;
      sec = whole - 60 * min;
      TwoDigits(sec, secString);
      TwoDigits(min, minsString);
      if (time) {
        if (timer < kWarningSeconds) time->color = kWarningRed;
        std::string& text = time->text;
        text = minsString;
        text += " : ";
        text += secString;
      }
    } else {
      isFinishedLevel = true;
      failCause = FailCause::kTimeUp;
      StartRoutine(LevelFailed());
    }
  }

  // A pending health reward is granted whatever the countdown does.
  engine::KeyStore& keys = runtime().keys();
  if (keys.GetInt(keys::kForHealthFunc) == 1) {
    GiveReward();
    keys.SetInt(keys::kForHealthFunc, 0);
  }
}

void GameController::GiveReward() {
  if (WatchVideoButton) WatchVideoButton->SetActive(false);
  // A reward that lands after the player went down (the video closed over the fail panel)
  // raises no one: the fail panel would show a full bar over a lost mission.
  auto* player = FpsPlyer ? FpsPlyer->GetComponent<fps::PlayerCharacter>() : nullptr;
  if (player && player->alive()) player->hitPoints = kFullHealth;
}

void GameController::LevelMaker() {
  // "HeadShots" is never written, so this fires once on a fresh install and then never again.
  constexpr int32_t kHeadShotsPerPlayerLevel = 5;
  engine::KeyStore& keys = runtime().keys();
  if (keys.GetInt(keys::kHeadShots) >= keys.GetInt(keys::kLevelNumber)) {
    // Together: a kill between them would raise the player level twice by the next run.
    keys.Apply(engine::KeyBatch().Add(keys::kPlayerLevel, 1).Add(keys::kLevelNumber, kHeadShotsPerPlayerLevel));
  }
}

void GameController::Describe(engine::Describer<GameController>& d) {
  d.Field("Env", &GameController::Env);
  d.Field("WatchVideoButton", &GameController::WatchVideoButton);
  d.Field("CrosshairCanvs", &GameController::CrosshairCanvs);
  d.Field("Levels", &GameController::Levels);
  d.Field("Spawnpoints", &GameController::Spawnpoints);
  d.Field("FpsPlyer", &GameController::FpsPlyer);
  d.Field("time", &GameController::time);
  d.Field("TotalSeconds", &GameController::TotalSeconds);
  d.Field("isFinishedLevel", &GameController::isFinishedLevel);
  d.Field("PlayerHealth", &GameController::PlayerHealth);
  d.Field("PlayerHealthText", &GameController::PlayerHealthText);
  d.Field("DeadEnemiesCount", &GameController::DeadEnemiesCount);
  d.Field("TotalEnemies", &GameController::TotalEnemies);
  d.Field("SuccessScreen", &GameController::SuccessScreen);
  d.Field("LevelFail", &GameController::LevelFail);
  d.Field("PauseScreen", &GameController::PauseScreen);
  d.Field("MiniMap", &GameController::MiniMap);
  d.Field("HEALTHbAR", &GameController::HEALTHbAR);
  d.Field("IsFromInnocent", &GameController::IsFromInnocent);
  d.Field("FailedReasonText", &GameController::FailedReasonText);
  d.Field("FailCauseText", &GameController::FailCauseText);

  d.Operation("PauseGame", &GameController::PauseGame);
  d.Operation("ResumeGame", &GameController::ResumeGame);
  d.Operation("replay", &GameController::replay);
  d.Operation("moveToNextLevel", &GameController::moveToNextLevel);
  d.Operation("moveToHome", &GameController::moveToHome);
  d.Operation("moveToSelection", &GameController::moveToSelection);
  d.Operation("Goback", &GameController::Goback);
  d.Operation("ModeSelection", &GameController::ModeSelection);
  d.Operation("RateUs", &GameController::RateUs);
  d.Operation("ShowRewardedVideo", &GameController::ShowRewardedVideo);
  d.Operation("levelFail", &GameController::levelFail);
  // Reached by the end-of-level delayed call.
  d.Operation("Showad", &GameController::Showad);

  d.Routine("LevelSuccess", &GameController::LevelSuccess);
  d.Routine("LevelFailed", &GameController::LevelFailed);
  d.Routine("LevelFailedByPlayerDeath", &GameController::LevelFailedByPlayerDeath);
}

}  // namespace game
