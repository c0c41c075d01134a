#!/usr/bin/env bash
# Peak resident memory of a whole game of the real binary under Xvfb, from start-up to quit:
# the splash, the title, a single-player round with throws, its end, and quitting from the
# title (goal: under 100 MB). The peak (VmHWM) is read until the program ends.
# Usage: bench/peak_memory.sh <build-folder> [<source-folder>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_begin "$1" "$source_dir"

measure() {  # measure <set-up>
  rm -f "$e2e_game/save.qdl"
  launch_until question 40 || { fail "the full-screen question did not show"; return; }
  peak=0
  (while kill -0 "$game_pid" 2>/dev/null; do
     awk '/VmHWM/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null
     sleep 0.1
   done >"$e2e_work/peaks.txt") &
  local watcher=$!
  question_to_title || return
  main_menu 0  # SINGLE PLAYER
  sleep 3
  local lane
  for lane in Left Right Up Down Left Right; do
    xdotool keydown "$lane"; sleep 0.3; xdotool keyup "$lane"
    press Control_R
    sleep 0.7
  done
  press Escape  # the round ends
  sleep 7
  local i
  for i in $(seq 20); do  # a high-score name is accepted, then the title quits
    game_running || break
    press Escape
    sleep 1.5
  done
  wait_exit 30 || { fail "the game did not quit"; return; }
  wait $watcher
  [ "$game_status" = 0 ] || fail "the game ended with status $game_status"
  sort -n "$e2e_work/peaks.txt" | tail -n 1 | awk -v what="$1" \
    '{ printf "peak resident memory of a whole game (%s): %.1f MB (goal: under 100 MB)\n", what, $1 / 1024 }'
}

measure "a window under Xvfb, software renderer"
e2e_end
