#!/usr/bin/env bash
# CPU use of the real game under Xvfb with SDL's software renderer, 30 s on the title screen, in
# a single-player round and in a battle, each as a ratio to bench/minimal_sdl clearing and
# presenting a 640 x 480 window at the same rate (60 frames a second for the title, 20 for the
# rounds) on the same renderer (goals: at most 2.0, 2.5 and 3.0). BENCH_SECONDS changes the 30 s.
# Usage: bench/binary_cpu.sh <build-folder> [<source>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_begin "$1" "$source_dir"
seconds=${BENCH_SECONDS:-30}
# The CPU time in nanoseconds: the yardstick at 20 Hz uses only a few clock ticks a minute, so
# one tick more or less would move its ratio by several per cent.
cc -O2 -o "$e2e_work/process_cpu" "$source_dir/bench/process_cpu.c" ||
  { echo "FAIL cannot build bench/process_cpu.c"; exit 1; }

# cpu_share <pid>: the share of one core the process uses over the next $seconds seconds, by
# the wall clock between the two readings.
cpu_share() {
  local before after start
  start=$(now)
  before=$("$e2e_work/process_cpu" "$1")
  sleep "$seconds"
  after=$("$e2e_work/process_cpu" "$1")
  awk -v u=$((after - before)) -v s="$(seconds_since "$start")" 'BEGIN { printf "%.5f", u / 1e9 / s }'
}
yardstick() {  # yardstick <frames a second>: the minimal program's share of a core
  "$e2e_build/bench/minimal_sdl" "$1" $((seconds + 6)) &
  local pid=$!
  sleep 3  # past its start-up
  cpu_share $pid
  wait $pid
}

measure() {  # measure <set-up>: both figures for the environment as it stands
  to_the_title || return
  sleep 3
  local title round battle minimal60 minimal20
  title=$(cpu_share "$game_pid")
  main_menu 0  # SINGLE PLAYER
  sleep 4            # past the menu's fade and the round's fade-in
  round=$(cpu_share "$game_pid")
  game_running || { fail "the game ended during the measurement"; return; }
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  # A battle in a game of its own: the single-player round cannot be left for the menus.
  to_the_title || return
  main_menu 1  # TWO PLAYER BATTLE
  sleep 4
  battle=$(cpu_share "$game_pid")
  game_running || { fail "the game ended during the measurement"; return; }
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  minimal60=$(yardstick 60)
  minimal20=$(yardstick 20)
  echo "-- $1"
  report "on the title screen" "$title" "$minimal60" 60 2.0
  report "in a single-player round" "$round" "$minimal20" 20 2.5
  report "in a battle" "$battle" "$minimal20" 20 3.0
}
report() {  # report <what> <game share> <minimal share> <rate> <goal>
  awk -v what="$1" -v g="$2" -v m="$3" -v r="$4" -v goal="$5" -v s="$seconds" 'BEGIN {
    printf "CPU over %d s %s: the game %.2f %% of a core, a minimal SDL program at %d Hz %.2f %%: ratio %.2f (goal: at most %.1f)\n",
      s, what, 100 * g, r, 100 * m, (m > 0 ? g / m : 0), goal }'
}

measure "a window under Xvfb, software renderer"
e2e_end
