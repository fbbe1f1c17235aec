#include "bot/menu_route.h"

#include "platform/engine/ui/widgets.h"

namespace bot {
namespace {
// A hand's pause between seeing a screen (or tapping) and the next tap, in frames, and how
// soon to try again when the button is not there or not open yet.
constexpr int kShortestPause = 12;
constexpr int kPauseSpread = 12;
constexpr int kRetryFrames = 6;
}  // namespace

MenuRoute::MenuRoute(int level) {
  screens_ = {
      {"MainMenu", {"Canvas/PlayButton"}},
      {"gunstore", {"Canvas/NextButton"}},
      {"LevelSelection", {"Canvas/Levels/Lv" + std::to_string(level), "Canvas/PlayButton"}},
  };
}

void MenuRoute::Step(engine::Runtime& runtime, std::mt19937_64& random) {
  const std::string& scene = runtime.activeSceneName();
  if (scene != scene_) {
    scene_ = scene;
    next_ = 0;
    waitFrames_ = kShortestPause + static_cast<int>(random() % kPauseSpread);
  }
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  for (const Screen& screen : screens_) {
    if (screen.scene != scene || next_ >= screen.buttons.size()) continue;
    if (engine::ui::Press(runtime, screen.buttons[next_])) {
      ++next_;
      ++taps_;
      waitFrames_ = kShortestPause + static_cast<int>(random() % kPauseSpread);
    } else {
      waitFrames_ = kRetryFrames;
    }
    return;
  }
}

std::string MenuRoute::waitingFor() const {
  for (const Screen& screen : screens_) {
    if (screen.scene == scene_ && next_ < screen.buttons.size()) return scene_ + ": " + screen.buttons[next_];
  }
  return scene_.empty() ? "the first screen" : scene_ + " (no button of the way)";
}

}  // namespace bot
