#pragma once
// The squadfire command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool sound = false;  // headless runs are silent unless this asks for the sound card
  bool help = false;
  int frames = 600;
  float frameTime = 1.0f / 60.0f;
  std::optional<std::string> scene;
  std::optional<std::filesystem::path> contentDir;
  std::optional<std::filesystem::path> dataDir;
  uint64_t seed = 0;
  // Window runs: --frames given ends the run after that many frames; --screenshot writes the
  // last one as a PNG.
  bool framesGiven = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::string> traceNpc;  // print this NPC's decisions as they happen
  // The bot: --autoplay plays headless from the splash to the end of --level's mission;
  // --hold-fire makes it a player who never fires; --missions plays that many in one process,
  // the level and seed stepping up by one each time.
  bool autoplay = false;
  int level = 0;
  bool levelGiven = false;  // --level was on the command line
  bool holdFire = false;
  int missions = 1;
  // --bot: "sharp" (the default) knows where everyone stands and aims within a degree; "human"
  // knows only what a person at the screen can and aims with a person's hand.
  bool humanBot = false;
  bool botGiven = false;  // --bot was on the command line
  // --difficulty: "easy", "normal" or "hard" for this run; the settings file's otherwise.
  std::optional<std::string> difficulty;
};

// The ranges of the numeric options; a value outside is a usage error.
inline constexpr int kMaxFrames = 100'000'000;        // over 19 days at 60 frames a second
inline constexpr float kMinFrameTime = 1.0f / 10000;  // a frame count per second the clock can keep
inline constexpr float kMaxFrameTime = 1.0f;
inline constexpr int kMaxMissions = 1'000'000;

// Fills `options`; on a bad argument, or options that would have no effect together (one the
// run they are given in ignores), returns false with one line in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);

const char* Usage();

}  // namespace app
