#pragma once
// The player's graphics settings as the renderer's options.

#include "platform/engine/render/renderer.h"
#include "platform/engine/ui/user_settings.h"

namespace window {

engine::RenderOptions GraphicsOptions(const engine::UserSettings& settings);

}  // namespace window
