#pragma once
// A window taller than wide (a phone held upright where the page could not lock landscape): the
// screens are laid out for landscape and would run off the edge, so the window covers the view
// with one line asking to turn the phone and keeps the player's input from the game underneath
// until it is wider than tall again. The game itself runs on; the cover only hides it.

#include <SDL_events.h>

#include "platform/engine/math/math.h"

struct ImDrawList;
struct ImFont;

namespace window {

inline constexpr char kTurnPhoneText[] = "Turn your phone sideways to play";

// Taller than wide; a square or an empty window is not.
bool IsPortrait(const engine::Vec2& screen);
// The player's input the cover keeps from the game: keys, text, mouse, wheel, fingers, gestures
// and controller buttons and axes. Quitting, window, focus and device events pass.
bool IsPlayerInput(const SDL_Event& event);
// The cover over the whole `screen`, the line centred.
void DrawPortraitCover(ImDrawList& list, ImFont* font, const engine::Vec2& screen);

}  // namespace window
