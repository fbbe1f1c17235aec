#!/bin/sh
# autoplay_checks.sh CHECK PROGRAM DATA_DIR
# End-to-end checks of the bot's headless mission (squadfire --autoplay), each in fresh data
# folders under DATA_DIR:
#   repeat       level 0, seed 1 played twice: the two summary lines are equal and well formed
#   store        the line's coins are the saved "GameCurrency" after the mission, a balance set
#                in the store beforehand carried through (plus the win's reward on a win)
#   never_fires  a bot that never fires loses level 0 (shot down or out of time) with no kill
#   trace_npc    --trace-npc names level 0's ally: its decisions are printed during the mission
#   human        the human bot (--bot human) plays level 0, seed 1 the same way twice, and the
#                mission line before the summary says how it ended, as the result does
check=$1
program=$2
data=$3
summary='^autoplay level=[0-9]+ result=(won|lost) kills=[0-9]+ time_left=[0-9]+ coins=-?[0-9]+( seeded=1)?'\
' hits=[0-9]+ hits_soldier=[0-9]+ hits_npc=[0-9]+ hits_other=[0-9]+ hit_mean_m=[0-9]+\.[0-9] hits_moving=[0-9]+'\
' hits_crouched=[0-9]+ hits_prone=[0-9]+ hit_damage=[0-9]+$'

play() {  # play FOLDER ARGS...: prints the run's last line; fails on a bad exit or line
  folder=$1
  shift
  rm -rf "$folder" && mkdir -p "$folder" || exit 1
  output=$("$program" --headless --autoplay --data-dir "$folder" "$@" 2>&1)
  status=$?
  last=$(printf '%s\n' "$output" | tail -n 1)
  if [ "$status" -ne 0 ] || ! printf '%s\n' "$last" | grep -Eq "$summary"; then
    printf 'exit status %s, last line not a summary; the output was:\n%s\n' "$status" "$output" >&2
    exit 1
  fi
  printf '%s\n' "$last"
}

field() {  # field NAME LINE
  printf '%s\n' "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"
}

case $check in
  repeat)
    first=$(play "$data/first" --level 0 --seed 1) || exit 1
    second=$(play "$data/second" --level 0 --seed 1) || exit 1
    if [ "$first" != "$second" ]; then
      printf 'the same seed gave two lines:\n%s\n%s\n' "$first" "$second"
      exit 1
    fi
    [ "$(field level "$first")" = 0 ] || { printf 'wrong level in: %s\n' "$first"; exit 1; }
    ;;
  store)
    play "$data/store" --level 0 --seed 3 > /dev/null || exit 1
    store="$data/store/squadfire.db"
    sqlite3 "$store" "INSERT OR REPLACE INTO keys(name, value) VALUES('GameCurrency', 1234);" || exit 1
    # The second run reuses the folder, so play() must not wipe it.
    output=$("$program" --headless --autoplay --data-dir "$data/store" --level 0 --seed 3 2>&1)
    line=$(printf '%s\n' "$output" | tail -n 1)
    printf '%s\n' "$line" | grep -Eq "$summary" || { printf 'no summary:\n%s\n' "$output"; exit 1; }
    saved=$(sqlite3 "$store" "SELECT value FROM keys WHERE name = 'GameCurrency';")
    coins=$(field coins "$line")
    if [ "$coins" != "$saved" ]; then
      printf 'the line says coins=%s, the store holds %s: %s\n' "$coins" "$saved" "$line"
      exit 1
    fi
    case $(field result "$line") in
      won) expected=1534 ;;
      *) expected=1234 ;;
    esac
    [ "$saved" = "$expected" ] || { printf 'balance %s after a 1234 start: %s\n' "$saved" "$line"; exit 1; }
    ;;
  never_fires)
    line=$(play "$data/hold" --level 0 --seed 1 --hold-fire) || exit 1
    if [ "$(field result "$line")" != lost ] || [ "$(field kills "$line")" != 0 ]; then
      printf 'a player who never fires should lose with no kill: %s\n' "$line"
      exit 1
    fi
    ;;
  trace_npc)
    folder="$data/trace"
    rm -rf "$folder" && mkdir -p "$folder" || exit 1
    output=$("$program" --headless --autoplay --data-dir "$folder" --level 0 --seed 1 --trace-npc Ally1 2>&1)
    status=$?
    last=$(printf '%s\n' "$output" | tail -n 1)
    if [ "$status" -ne 0 ] || ! printf '%s\n' "$last" | grep -Eq "$summary"; then
      printf 'exit status %s, last line not a summary; the output was:\n%s\n' "$status" "$output" >&2
      exit 1
    fi
    # The ally spawns and starts following: at least those two decisions, in the line's form.
    traced=$(printf '%s\n' "$output" | grep -Ec '^npc Ally1 [0-9.]+ [A-Za-z]+: ')
    if [ "$traced" -lt 2 ]; then
      printf 'expected the ally'"'"'s decisions, found %s lines; the output was:\n%s\n' "$traced" "$output" | head -40
      exit 1
    fi
    ;;
  human)
    first=$(play "$data/human1" --level 0 --seed 1 --bot human) || exit 1
    second=$(play "$data/human2" --level 0 --seed 1 --bot human) || exit 1
    if [ "$first" != "$second" ]; then
      printf 'the same seed gave two lines:\n%s\n%s\n' "$first" "$second"
      exit 1
    fi
    folder="$data/human3"
    rm -rf "$folder" && mkdir -p "$folder" || exit 1
    mission=$("$program" --headless --autoplay --bot human --data-dir "$folder" --level 0 --seed 1 2>&1 | tail -n 2 | head -n 1)
    ended=$(field ended "$mission")
    case $(field result "$first"):$ended in
      won:won | lost:shot_down | lost:timed_out) ;;
      *) printf 'the mission line says ended=%s for %s\n' "$ended" "$first"; exit 1 ;;
    esac
    ;;
  *)
    printf 'unknown check %s\n' "$check"
    exit 2
    ;;
esac
