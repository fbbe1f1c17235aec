#pragma once
// What the difficulty setting does to the enemies: factors on their aim time, their spread and
// the damage of a hit. Soldiers and NPC attacks read them once, when the mission starts.

#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/user_settings.h"

namespace fps {

struct DifficultyScale {
  float aimTime = 1;  // times the time an enemy aims before its first shot
  float spread = 1;   // times its spread (larger: more misses)
  float damage = 1;   // times the hit points one hit takes
};

DifficultyScale ScaleFor(engine::Difficulty difficulty);

// The scale of the runtime's current settings.
DifficultyScale CurrentDifficultyScale(engine::Runtime& runtime);

}  // namespace fps
