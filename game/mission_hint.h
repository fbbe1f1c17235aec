#pragma once
// The mission's goal and the main controls, shown at mission start for a few seconds, then
// hidden: the goal ("Kill 2 soldiers in 60 s" for level 0, from the level table's row of the
// saved "Level") on the label this component sits on, the controls on its child label
// "Controls" (each label centred on a line of its own).

#include <string>

#include "game/level_table.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace game {

// "Kill <n> soldier(s) in <seconds> s".
std::string MissionGoalText(const LevelRow& row);
// The main controls, one line.
std::string MissionControlsText();

class MissionHint : public engine::Component {
 public:
  float showSeconds = 6;  // game time the hint stays up

  engine::Routine ShowAndHide();
  static void Describe(engine::Describer<MissionHint>& d);

 protected:
  void OnStarted() override;
};

}  // namespace game
