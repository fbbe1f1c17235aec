#pragma once
// What the bot reads off the screen, as a player reads it: the kill counter ("K/T"), the
// countdown ("MM : SS"), the health bar, the hit marker at the crosshair and which result panel
// is up.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/core/runtime.h"

namespace bot {

// Where the gameplay screen shows each thing.
inline constexpr char kKillCounter[] = "Canvas/KillCounter";
inline constexpr char kCountdown[] = "Canvas/Countdown";
inline constexpr char kSuccessPanel[] = "Canvas/SuccessPanel";
inline constexpr char kFailPanel[] = "Canvas/FailPanel";
inline constexpr char kFailCause[] = "Canvas/FailPanel/FailCause";
inline constexpr char kHitMarker[] = "Canvas/Crosshair/HitMarker";
inline constexpr char kHealthBar[] = "Canvas/HealthBar";

// A whole number of zero or more as a label shows it, spaces round it allowed; nothing otherwise.
std::optional<int> ParseNumber(std::string_view text);
// "K/T" -> K; nothing for any other text.
std::optional<int> ParseKillCounter(std::string_view text);
// "MM : SS" -> seconds; nothing for any other text.
std::optional<int> ParseCountdown(std::string_view text);

enum class Result { None, Won, Lost };

struct ScreenReading {
  bool gameplay = false;  // the kill counter is on screen
  int kills = 0;
  int secondsLeft = 0;
  bool hitMarker = false;  // a shot of the player's hit someone a moment ago
  int health = 0;          // the health bar's fill, in hundredths
  Result result = Result::None;
  std::string failCause;  // what the fail panel says ended the mission ("SHOT DOWN", "TIME'S UP")
};

ScreenReading ReadScreen(engine::Runtime& runtime);

}  // namespace bot
