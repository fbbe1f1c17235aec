#include "platform/window/portrait_cover.h"

#include <imgui.h>

#include <algorithm>

#include "platform/engine/ui/ui_painter.h"

namespace window {

bool IsPortrait(const engine::Vec2& screen) { return screen.y > screen.x && screen.x > 0; }

bool IsPlayerInput(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_MULTIGESTURE:
    case SDL_DOLLARGESTURE:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      return true;
    default:
      return false;
  }
}

void DrawPortraitCover(ImDrawList& list, ImFont* font, const engine::Vec2& screen) {
  list.AddRectFilled({0, 0}, {screen.x, screen.y}, IM_COL32(12, 14, 18, 255));
  // As large as fits the width with a margin: the line is about 17 of its heights wide.
  const float pixels = std::clamp(screen.x / 19, 12.0f, 48.0f);
  engine::DrawCentredText(list, font, pixels, {0, 0}, screen, IM_COL32(255, 255, 255, 255), kTurnPhoneText);
}

}  // namespace window
