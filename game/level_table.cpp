/*
 * Scans the rows by their level field, so table order is free.
 */
#include "game/level_table.h"

namespace game {

const LevelRow* FindLevelRow(int32_t level) {
  for (const LevelRow& row : kLevelTable) {
    if (row.level == level) return &row;
  }
  return nullptr;
}

}  // namespace game
