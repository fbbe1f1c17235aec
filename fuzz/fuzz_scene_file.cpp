// The scene reader on arbitrary text, with every component kind of the game registered, so the
// field checks of every kind are reached too.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/game_setup.h"
#include "platform/engine/core/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (game::RegisterGameComponents(), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::SceneFileResult result = engine::ParseSceneText(text, "fuzz.json", "Fuzz");
  // Either a scene or a message: never both, never neither.
  if ((result.scene == nullptr) == result.error.empty()) __builtin_trap();
  return 0;
}
