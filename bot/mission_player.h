#pragma once
// What the run asks of a bot, whichever kind plays: one step before every frame, and what it
// read off the screen when a result panel opened.

#include <string>

#include "bot/screen_reader.h"

namespace bot {

class MissionPlayer {
 public:
  virtual ~MissionPlayer() = default;
  virtual void Step() = 0;
  virtual Result result() const = 0;
  virtual const ScreenReading& screen() const = 0;
  // Where the bot is: the menu button it waits for, or "mission".
  virtual std::string whereabouts() const = 0;
  virtual bool inMission() const = 0;
  virtual int shotsFired() const = 0;
};

}  // namespace bot
