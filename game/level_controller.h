#pragma once
// The level controller of the gameplay scene: turns the saved level number into a timed
// mission and decides how it ends.
//
// Level start (once): picks the layout and spawn marker of the level table's row, sets the
// countdown and the kill target, resets the kill counter. Every frame, also while the time
// scale is 0: kill counter label, health bar, the win test, the countdown, the player level, the
// pause input.
// A win runs LevelSuccess (coins and progress); a countdown at zero, the player's death or
// levelFail runs LevelFailed. The scene object must be named "GameController": the player's
// death hook finds it by that name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/widgets.h"

namespace game {

class GameController : public engine::Component {
 public:
  // Scene settings: every reference is set in the gameplay scene.
  engine::Ref<engine::SceneObject> Env;               // not read
  engine::Ref<engine::SceneObject> WatchVideoButton;  // hidden when the health reward is granted
  engine::Ref<engine::SceneObject> CrosshairCanvs;    // crosshair and controls; hidden at the end and in pause
  std::vector<engine::Ref<engine::SceneObject>> Levels;       // layout n for level n; all start inactive
  std::vector<engine::Ref<engine::SceneObject>> Spawnpoints;  // spawn marker n for level n
  engine::Ref<engine::SceneObject> FpsPlyer;          // carries the player character
  engine::Ref<engine::Label> time;                    // the countdown label

  int32_t TotalSeconds = 70;  // not read
  // True from the moment the level is won or lost: the countdown and the win test stop.
  bool isFinishedLevel = false;
  // The player's hit points without fraction, refreshed every frame.
  int32_t PlayerHealth = 0;
  engine::Ref<engine::Label> PlayerHealthText;  // not used
  engine::Ref<engine::Label> DeadEnemiesCount;  // "kills/target"
  engine::Ref<engine::Label> TotalEnemies;      // not used

  engine::Ref<engine::SceneObject> SuccessScreen;  // panels, all inactive at start
  engine::Ref<engine::SceneObject> LevelFail;
  engine::Ref<engine::SceneObject> PauseScreen;
  engine::Ref<engine::SceneObject> MiniMap;
  engine::Ref<engine::Image> HEALTHbAR;  // fill amount = whole hit points / 100

  // When true as the fail panel opens, FailedReasonText is shown too; then it is cleared.
  bool IsFromInnocent = false;
  engine::Ref<engine::SceneObject> FailedReasonText;  // inside the fail panel, inactive at start
  // The fail panel's own label for how the level was lost, written as the panel opens: "TIME'S
  // UP" after the countdown, "SHOT DOWN" after the player's death, empty after levelFail.
  engine::Ref<engine::Label> FailCauseText;

  // Why the fail routine under way runs, set by the starter that started it.
  enum class FailCause { kNone, kTimeUp, kShotDown };
  FailCause failCause = FailCause::kNone;
  // The fail panel's words for each cause.
  static std::string_view FailCauseWords(FailCause cause);

  // Controls of the scene (click sound first, unless said otherwise).
  void PauseGame();          // hide minimap and crosshair, show the pause panel, time scale 0
  void ResumeGame();         // time scale 1, hide the pause panel, show minimap and crosshair
  void replay();             // time scale 1, this scene again
  void moveToNextLevel();    // time scale 1, "LevelSelection" ("Level" is left as it is)
  void moveToHome();         // time scale 1, "MainMenu"
  void moveToSelection();    // time scale 1, "MainMenu"
  void Goback();             // no click; time scale 1, "LEVEL" if the build has it
  void ModeSelection();      // no click; time scale 1, "ModeSelection" if the build has it
  void RateUs();             // opens the game's own store page
  void ShowRewardedVideo();  // raises the game-state singleton's IsForHealth, nothing else
  void levelFail();          // starts the fail routine

  // Steps of the frame and of the level's end; public so the scene's delayed calls reach them.
  void Timer();        // countdown step, then a pending health reward
  void LevelMaker();   // player-level step
  void GiveReward();   // hide the watch-video button, player back to 100 hit points
  void Showad();       // freezes the game behind a result panel (time scale 0)
  engine::Routine LevelSuccess();
  engine::Routine LevelFailed();
  // The fail routine as the player's death hook starts it (by name): shot down.
  engine::Routine LevelFailedByPlayerDeath();

  // Read-outs for the HUD's tests and the bot.
  float timeLeft() const { return timer; }
  int32_t killTarget() const { return TotalLevelEnemies; }
  const std::string& rateUsLink() const { return rateUs; }

  static void Describe(engine::Describer<GameController>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;
  // After the frame's routines, so a panel one of them opened counts: allows the pointer lock
  // for this frame only in live play.
  void OnLateUpdate() override;
  // The scene ends: a health request still pending goes with it, so no later video heals.
  void OnDestroyed() override;

 private:
  void StartLevel();
  // The pause input (Esc, the gamepad's Start, the on-screen pause) pauses a running mission as
  // the pause button does; not once the level has ended, nor while already paused.
  // With the pause panel open the same input closes the settings panel if it is open, else
  // resumes; once the level has ended it does nothing.
  void PauseOnInput();
  // A mission running with no panel over it: no result, pause, settings or ad panel.
  bool InLivePlay();
  void ShowKillCounter();
  void ShowHealthBar();
  // Activates or deactivates a panel or HUD part the scene may leave unset.
  static void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);
  // Time scale 1 and the scene, after the click.
  void LeaveTo(std::string_view scene);
  // For the scenes no screen of the game has yet: load only when the build holds them.
  void LeaveToIfBuilt(std::string_view scene);

  float timer = 1000;  // seconds left; replaced at level start
  int32_t min = 0;
  int32_t sec = 0;
  std::string minsString;
  std::string secString;
  bool TimeConitune = false;  // not read
  int32_t TotalLevelEnemies = 0;
  int32_t CurrentCarIndex = 0;  // copy of "SelectedCarIndex"; nothing uses it
  std::string rateUs;           // the store link RateUs opened last
};

}  // namespace game
