#include "app/command_line.h"

#include <charconv>

namespace app {

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}
}  // namespace

const char* Usage() {
  return "usage: squadfire [options]\n"
         "  --headless         run without a window, at a fixed frame time\n"
         "  --frames N         frames to run headless (default 600)\n"
         "  --frame-time S     seconds per headless frame (default 1/60)\n"
         "  --sound            play sound in a headless run too (it is silent otherwise)\n"
         "  --scene NAME       start in this scene instead of the build's first scene\n"
         "  --content DIR      read scenes and sounds from DIR\n"
         "  --data-dir DIR     keep the saved progress and the log in DIR\n"
         "  --seed S           seed of the random generator, for exact replays\n"
         "  --screenshot PATH  (window) write the last frame as a PNG to PATH; with --frames N, after N frames\n"
         "  --trace-npc NAME   print the decisions of the NPC named NAME as they happen\n"
         "  --autoplay         the bot plays one mission headless and prints its summary line\n"
         "  --level N          (autoplay) the level to play, 0 to 14 (default 0)\n"
         "  --hold-fire        (autoplay) the bot never fires\n"
         "  --missions N       (autoplay) play N missions in one process, level and seed +1 each\n"
         "  --difficulty D     easy, normal or hard for this run (default: the settings' choice)\n"
         "  --help             show this text\n"
         "Without --headless the game opens a window where there is a display, and runs headless\n"
         "where there is none.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--sound") {
      options.sound = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--frames") {
      if (!value(text)) return false;
      if (!ParseNumber(text, options.frames) || options.frames < 0) {
        error = "--frames needs a whole number of frames, not '" + text + "'";
        return false;
      }
      options.framesGiven = true;
    } else if (arg == "--frame-time") {
      if (!value(text)) return false;
      if (!ParseNumber(text, options.frameTime) || !(options.frameTime > 0) || options.frameTime > 1) {
        error = "--frame-time needs seconds between 0 and 1, not '" + text + "'";
        return false;
      }
    } else if (arg == "--screenshot") {
      if (!value(text)) return false;
      options.screenshot = text;
    } else if (arg == "--scene") {
      if (!value(text)) return false;
      options.scene = text;
    } else if (arg == "--content") {
      if (!value(text)) return false;
      options.contentDir = text;
    } else if (arg == "--data-dir") {
      if (!value(text)) return false;
      // An empty name would quietly mean the current folder.
      if (text.empty()) {
        error = "--data-dir needs a folder, not an empty name";
        return false;
      }
      options.dataDir = text;
    } else if (arg == "--seed") {
      if (!value(text)) return false;
      if (!ParseNumber(text, options.seed)) {
        error = "--seed needs a whole number, not '" + text + "'";
        return false;
      }
    } else if (arg == "--trace-npc") {
      if (!value(text)) return false;
      if (text.empty()) {
        error = "--trace-npc needs the name of an NPC";
        return false;
      }
      options.traceNpc = text;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--hold-fire") {
      options.holdFire = true;
    } else if (arg == "--level") {
      if (!value(text)) return false;
      if (!ParseNumber(text, options.level) || options.level < 0) {
        error = "--level needs a level number from 0, not '" + text + "'";
        return false;
      }
    } else if (arg == "--missions") {
      if (!value(text)) return false;
      if (!ParseNumber(text, options.missions) || options.missions < 1) {
        error = "--missions needs a whole number from 1, not '" + text + "'";
        return false;
      }
    } else if (arg == "--difficulty") {
      if (!value(text)) return false;
      if (text != "easy" && text != "normal" && text != "hard") {
        error = "--difficulty needs easy, normal or hard, not '" + text + "'";
        return false;
      }
      options.difficulty = text;
    } else {
      error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace app
