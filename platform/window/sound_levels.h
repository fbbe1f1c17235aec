#pragma once
// The player's sound settings onto the sound output: the master level over everything, the
// music level over the music only.

#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/user_settings.h"

namespace window {

// Does nothing on a runtime without sound.
void ApplySoundLevels(engine::Runtime& runtime, const engine::UserSettings& settings);

}  // namespace window
