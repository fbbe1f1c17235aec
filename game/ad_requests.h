#pragma once
// How the screens ask the ad manager for an ad sequence. The manager lives on the persistent
// object named "AdManager" (later copies destroy themselves as their scene loads), so the ask
// goes to whichever copy is live at the press, never to a copy a scene held.

#include <cstdint>

#include "platform/engine/core/runtime.h"

namespace game {

// The rewarded video: the sequence whose completed videos pay the coin reward.
inline constexpr int32_t kRewardedVideoSequence = 2;

// Calls ShowSequence(sequence) on the live ad manager; false (logged) when the running scenes
// have none.
bool ShowAdSequence(engine::Runtime& runtime, int32_t sequence);

}  // namespace game
