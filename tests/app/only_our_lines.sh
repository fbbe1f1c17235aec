#!/bin/sh
# only_our_lines.sh MODE PROGRAM [ARGS...]
# Runs a headless game and fails unless it exits 0 and every line it prints, on standard output
# and standard error together, is one of ours: a log line ("[info] ", "[warning] ", "[error] "),
# a "squadfire: " message, or the closing "scene=... frames=... time=..." report, which must be
# there. MODE "silent" also fails on any mention of the sound libraries' own lines ("AL lib",
# "ALSA lib", "[ALSOFT]"), even inside a line of ours: such a run must not open the sound card.
# MODE "sound" lets our log pass such lines on.
mode=$1
shift
output=$("$@" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  printf 'exit status %s; the output was:\n%s\n' "$status" "$output"
  exit 1
fi
foreign=$(printf '%s\n' "$output" | grep -Ev '^(\[(info|warning|error)\] |squadfire: |scene=[^ ]+ frames=[0-9]+ time=[0-9.]+$)')
if [ -n "$foreign" ]; then
  printf 'lines that are not ours:\n%s\n' "$foreign"
  exit 1
fi
if [ "$mode" = silent ]; then
  library=$(printf '%s\n' "$output" | grep -E 'AL lib|ALSA lib|\[ALSOFT\]')
  if [ -n "$library" ]; then
    printf 'a silent run spoke to the sound libraries:\n%s\n' "$library"
    exit 1
  fi
fi
if ! printf '%s\n' "$output" | tail -n 1 | grep -Eq '^scene=[^ ]+ frames=[0-9]+ time=[0-9.]+$'; then
  printf 'the last line is not the closing report; the output was:\n%s\n' "$output"
  exit 1
fi
printf '%s\n' "$output"
