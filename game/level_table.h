#pragma once
// The missions: one row per level number, with its layout and spawn entry, its time limit and
// the kills it takes to win. The limits do not grow with the level number.

#include <array>
#include <cstdint>

namespace game {

struct LevelRow {
  int32_t level;
  int32_t layout;          // entry of the controller's Levels and Spawnpoints
  float timeLimitSeconds;  // countdown at level start
  int32_t enemiesToKill;   // kill target
};

inline constexpr std::array<LevelRow, 15> kLevelTable{{
    {0, 0, 60, 2},
    {1, 1, 90, 3},
    {2, 2, 120, 4},
    {3, 3, 110, 5},
    {4, 4, 100, 6},
    {5, 5, 150, 7},
    {6, 6, 180, 8},
    {7, 7, 150, 10},
    {8, 8, 240, 12},
    {9, 9, 240, 14},
    {10, 10, 360, 15},
    {11, 11, 420, 20},
    {12, 12, 300, 21},
    {13, 13, 360, 22},
    {14, 14, 450, 23},
}};

// The row of a saved level number; null for a number with no row.
const LevelRow* FindLevelRow(int32_t level);

// Wins of these levels pay coins and may move the progress counter; later levels pay nothing.
inline constexpr int32_t kLastRewardedLevel = 10;
inline constexpr int32_t kWinReward = 300;

}  // namespace game
