#include "game/mission_hint.h"

#include <cmath>

#include "game/saved_keys.h"
#include "platform/engine/core/routine.h"
#include "platform/engine/ui/widgets.h"

namespace game {

std::string MissionGoalText(const LevelRow& row) {
  const int seconds = static_cast<int>(std::lround(row.timeLimitSeconds));
  return "Kill " + std::to_string(row.enemiesToKill) + (row.enemiesToKill == 1 ? " soldier" : " soldiers") + " in " +
         std::to_string(seconds) + " s";
}

std::string MissionControlsText() {
  return "Move WASD   Look mouse   Fire left click   Aim right click   Crouch C   Reload R   Guns 1 2 3   Orders F   Pause Esc";
}

void MissionHint::OnStarted() {
  const LevelRow* row = FindLevelRow(runtime().keys().GetInt(keys::kLevel));
  engine::Label* label = GetComponent<engine::Label>();
  if (!row || !label) {
    // No mission to describe: nothing stays on screen.
    object().SetActive(false);
    return;
  }
  label->text = MissionGoalText(*row);
  if (engine::Transform* controls = transform().Find("Controls")) {
    if (auto* line = controls->object().GetComponent<engine::Label>()) line->text = MissionControlsText();
  }
  StartRoutine(ShowAndHide());
}

engine::Routine MissionHint::ShowAndHide() {
  const float seconds = showSeconds;
  co_await engine::Seconds(seconds);
  object().SetActive(false);
}

void MissionHint::Describe(engine::Describer<MissionHint>& d) {
  d.Field("showSeconds", &MissionHint::showSeconds, engine::kNonNegative);
  d.Routine("ShowAndHide", &MissionHint::ShowAndHide);
}

}  // namespace game
