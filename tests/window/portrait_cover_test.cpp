// The portrait rule and which events the cover keeps from the game.

#include <gtest/gtest.h>

#include <SDL_events.h>

#include <vector>

#include "platform/window/portrait_cover.h"

namespace {

TEST(PortraitCover, ATallerThanWideWindowIsPortrait) {
  struct Case {
    engine::Vec2 screen;
    bool portrait;
  };
  const std::vector<Case> cases = {{{412, 915}, true},  {{915, 412}, false}, {{720, 720}, false},
                                   {{1280, 720}, false}, {{719, 720}, true},  {{0, 0}, false},
                                   {{0, 500}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(window::IsPortrait(c.screen), c.portrait) << c.screen.x << " x " << c.screen.y;
  }
}

TEST(PortraitCover, ThePlayersInputIsKeptBackAndTheWindowsEventsPass) {
  struct Case {
    Uint32 type;
    bool kept;
  };
  const std::vector<Case> cases = {
      {SDL_KEYDOWN, true},           {SDL_KEYUP, true},
      {SDL_TEXTINPUT, true},         {SDL_MOUSEMOTION, true},
      {SDL_MOUSEBUTTONDOWN, true},   {SDL_MOUSEBUTTONUP, true},
      {SDL_MOUSEWHEEL, true},        {SDL_FINGERDOWN, true},
      {SDL_FINGERMOTION, true},      {SDL_FINGERUP, true},
      {SDL_MULTIGESTURE, true},      {SDL_CONTROLLERBUTTONDOWN, true},
      {SDL_CONTROLLERAXISMOTION, true}, {SDL_JOYBUTTONDOWN, true},
      {SDL_QUIT, false},             {SDL_WINDOWEVENT, false},
      {SDL_CONTROLLERDEVICEADDED, false}, {SDL_CONTROLLERDEVICEREMOVED, false},
      {SDL_RENDER_TARGETS_RESET, false}, {SDL_APP_WILLENTERBACKGROUND, false},
  };
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    EXPECT_EQ(window::IsPlayerInput(e), c.kept) << "event type " << c.type;
  }
}

}  // namespace
