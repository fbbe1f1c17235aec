#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace app {

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
#if !defined(__cpp_lib_to_chars)
  // The browser build's libc++ 13 reads only integers with from_chars: a float goes through
  // strtof, held to what from_chars takes (no leading space or plus sign; the C locale there).
  if constexpr (std::is_floating_point_v<T>) {
    if (text.empty() || text.front() == ' ' || text.front() == '+' || text.front() == '\t') return false;
    char* stop = nullptr;
    errno = 0;
    const T value = static_cast<T>(std::strtod(text.c_str(), &stop));
    if (errno == ERANGE || stop != end) return false;
    out = value;
    return true;
  } else
#endif
  {
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
  }
}
// Options that would be ignored in the run asked for: said, rather than silently dropped. A
// windowed run without --autoplay may start a mission with --level, so only a headless one
// without the bot refuses it.
bool CheckCombination(const Options& options, std::string& error) {
  if (options.holdFire && !options.autoplay) {
    error = "--hold-fire is for the bot; it has no effect without --autoplay";
  } else if (options.botGiven && !options.autoplay) {
    error = "--bot is for the bot; it has no effect without --autoplay";
  } else if (options.missions != 1 && !options.autoplay) {
    error = "--missions is for the bot; it has no effect without --autoplay";
  } else if (options.levelGiven && options.headless && !options.autoplay) {
    error = "--level has no effect in a --headless run without --autoplay: no mission starts there";
  } else if (options.screenshot && options.headless) {
    error = "--screenshot needs a window; it has no effect with --headless";
  }
  return error.empty();
}

}  // namespace

const char* Usage() {
  return "usage: squadfire [options]\n"
         "  --headless         run without a window, at a fixed frame time\n"
         "  --frames N         frames to run headless, 0 to 100000000 (default 600)\n"
         "  --frame-time S     seconds per headless frame, 0.0001 to 1 (default 1/60)\n"
         "  --sound            play sound in a headless run too (it is silent otherwise)\n"
         "  --scene NAME       start in this scene instead of the build's first scene\n"
         "  --content DIR      read scenes and sounds from DIR\n"
         "  --data-dir DIR     keep the saved progress and the log in DIR\n"
         "  --seed S           seed of the random generator, for exact replays\n"
         "  --screenshot PATH  (window) write the last frame as a PNG to PATH; with --frames N, after N frames\n"
         "  --trace-npc NAME   print the decisions of the NPC named NAME as they happen\n"
         "  --autoplay         the bot plays one mission and prints its summary line; in a window it\n"
         "                     plays at real speed, the same run as headless\n"
         "  --level N          the level the bot plays (default 0); in a window without the bot,\n"
         "                     start that mission directly\n"
         "  --hold-fire        (autoplay) the bot never fires\n"
         "  --bot P            (autoplay) sharp (default): knows where everyone is; human: plays like a person\n"
         "  --missions N       (autoplay) play N missions (up to 1000000) in one process, level and seed +1 each\n"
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
      if (!ParseNumber(text, options.frames) || options.frames < 0 || options.frames > kMaxFrames) {
        error = "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames) + ", not '" + text + "'";
        return false;
      }
      options.framesGiven = true;
    } else if (arg == "--frame-time") {
      if (!value(text)) return false;
      // Tiny frame times would make the frame counts of a mission overflow.
      if (!ParseNumber(text, options.frameTime) || !(options.frameTime >= kMinFrameTime) ||
          !(options.frameTime <= kMaxFrameTime)) {
        error = "--frame-time needs seconds from 0.0001 to 1, not '" + text + "'";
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
      options.levelGiven = true;
    } else if (arg == "--missions") {
      if (!value(text)) return false;
      if (!ParseNumber(text, options.missions) || options.missions < 1 || options.missions > kMaxMissions) {
        error = "--missions needs a whole number from 1 to " + std::to_string(kMaxMissions) + ", not '" + text + "'";
        return false;
      }
    } else if (arg == "--bot") {
      if (!value(text)) return false;
      if (text != "sharp" && text != "human") {
        error = "--bot needs sharp or human, not '" + text + "'";
        return false;
      }
      options.humanBot = text == "human";
      options.botGiven = true;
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
  return CheckCombination(options, error);
}

}  // namespace app
