#pragma once
// The window run of squadfire: whether there is a display to open one on, and the frame loop.

#include <string>

#include "app/command_line.h"
#include "platform/engine/core/runtime.h"

namespace app {

// True when a window can be tried: an X11 or Wayland display is named, or SDL is told which
// video driver to use.
bool DisplayAvailable();

enum class WindowRunResult { Done, NoWindow, Failed };

// Plays the started scene in a window until the player closes it, the game quits, or --frames
// frames ran; then writes --screenshot. NoWindow (with the reason in `error`) means the caller
// may fall back to a headless run.
WindowRunResult RunInWindow(engine::Runtime& runtime, const Options& options, int& framesRun, std::string& error);

}  // namespace app
