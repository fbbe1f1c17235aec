#pragma once
// Who hurt the player, and how: one record per hit the player takes, kept on the player for the
// mission, each also written to the log. Level designers read it to learn what actually kills
// the player (the bot's summary carries its totals).

#include <string>
#include <vector>

#include "platform/engine/core/runtime.h"
#include "platform/fps/damage_receiver.h"

namespace fps {

enum class PlayerStance { kStanding, kCrouched, kProne };

// "standing", "crouched", "prone".
const char* StanceName(PlayerStance stance);

// The stance of the player object (its WalkerStance; standing without one).
PlayerStance StanceOf(const engine::SceneObject& player);

// Horizontal speed (m/s) of the player object's capsule; 0 without a character controller.
float PlayerSpeed(const engine::SceneObject& player);

// Faster than this (m/s) the player counts as moving.
inline constexpr float kPlayerMovingSpeed = 0.5f;

struct PlayerHitRecord {
  float time = 0;            // game time (s) of the hit
  std::string attacker;      // the attacker object's name; empty for the world
  std::string kind;          // "soldier", "npc", "world" or "other"
  std::string weapon;        // "shot", "melee" or "explosion"
  float distance = 0;        // m from the attacker to the player; 0 without an attacker
  bool moving = false;       // the player moved faster than kPlayerMovingSpeed
  PlayerStance stance = PlayerStance::kStanding;
  float amount = 0;          // hit points the hit took
};

// The record of `hit` on `player` at game time `now`.
PlayerHitRecord DescribePlayerHit(const engine::SceneObject& player, const Damage& hit, float now);

// One log line: "player hit: by <attacker> (<kind>, <weapon>) from <d> m, <moving|still>, <stance>, <amount> hp".
std::string FormatPlayerHit(const PlayerHitRecord& record);

// The totals for a summary line, as space-separated key=value fields:
//   hits=<n> hits_soldier=<n> hits_npc=<n> hits_other=<n> hit_mean_m=<mean distance, one decimal>
//   hits_moving=<n> hits_crouched=<n> hits_prone=<n> hit_damage=<hit points, whole>
std::string SummarizePlayerHits(const std::vector<PlayerHitRecord>& hits);

}  // namespace fps
