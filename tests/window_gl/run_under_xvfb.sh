#!/bin/sh
# Runs a command on a virtual X display of 1280 x 720. Without Xvfb installed the test is
# skipped (exit 77), never failed: setup installs it, a bare machine may not have it yet.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed (tools/setup installs it): skipped"
  exit 77
fi
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
