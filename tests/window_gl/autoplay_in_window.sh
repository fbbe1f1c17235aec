#!/bin/sh
# autoplay_in_window.sh PROGRAM DATA_DIR
# The bot's mission in the window (run under xvfb-run) is the headless run of the same seed:
# the same summary line and the same frame count, compared as lines, never as wall time.
program=$1
data=$2
rm -rf "$data" && mkdir -p "$data"
headless=$("$program" --headless --autoplay --level 0 --seed 3 --data-dir "$data/headless" 2>/dev/null | tail -n 2)
windowed=$("$program" --autoplay --level 0 --seed 3 --data-dir "$data/window" 2>/dev/null | tail -n 2)
echo "headless: $headless"
echo "window:   $windowed"
case "$headless" in
  *"autoplay level=0 result="*) ;;
  *) echo "the headless run printed no summary"; exit 1 ;;
esac
case "$headless" in
  "mission "*frames=*) ;;
  *) echo "the headless run printed no frame count"; exit 1 ;;
esac
if [ "$headless" != "$windowed" ]; then
  echo "the window run differs from the headless run"
  exit 1
fi
echo "same run"
