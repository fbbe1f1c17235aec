#include "platform/fps/combat_difficulty.h"

namespace fps {

DifficultyScale ScaleFor(engine::Difficulty difficulty) {
  switch (difficulty) {
    case engine::Difficulty::kEasy:
      // Slower to aim, wilder, softer: a new player learns to use cover before dying.
      return {1.5f, 1.6f, 0.6f};
    case engine::Difficulty::kHard:
      return {0.7f, 0.7f, 1.4f};
    case engine::Difficulty::kNormal:
      break;
  }
  return {};
}

DifficultyScale CurrentDifficultyScale(engine::Runtime& runtime) {
  return ScaleFor(engine::Settings(runtime).settings().difficulty);
}

}  // namespace fps
