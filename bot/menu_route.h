#pragma once
// The way from the splash to a level, tapped as a player taps it: main menu PLAY, the gun
// store's NEXT, then on the level selection the level's button and PLAY. Each tap waits a
// little after the screen or the last tap, as a hand would.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/core/runtime.h"

namespace bot {

class MenuRoute {
 public:
  explicit MenuRoute(int level);

  // Taps the next button of the way when it is due. Call once before each frame.
  void Step(engine::Runtime& runtime, std::mt19937_64& random);
  // The button the route waits to tap ("MainMenu: Canvas/PlayButton"), for a stuck run's message.
  std::string waitingFor() const;
  int taps() const { return taps_; }

 private:
  struct Screen {
    std::string scene;
    std::vector<std::string> buttons;
  };
  std::vector<Screen> screens_;
  std::string scene_;   // the scene the taps below belong to
  size_t next_ = 0;     // next button of that scene's list
  int waitFrames_ = 0;  // frames before the next try
  int taps_ = 0;
};

}  // namespace bot
