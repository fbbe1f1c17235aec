#pragma once
// Command-line choices that stand in for the player's settings for one run, never saved.

#include "app/command_line.h"

namespace engine {
class Runtime;
}

namespace app {

// --difficulty, when given, replaces the settings file's difficulty in `runtime` for this run.
void ApplyRunSettings(const Options& options, engine::Runtime& runtime);

}  // namespace app
