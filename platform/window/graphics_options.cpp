#include "platform/window/graphics_options.h"

namespace window {

engine::RenderOptions GraphicsOptions(const engine::UserSettings& settings) {
  engine::RenderOptions options;
  options.sky = settings.sky;
  options.shadows = settings.shadows;
  options.renderScale = settings.renderScale;
  options.materials = settings.materials;
  return options;
}

}  // namespace window
