#!/usr/bin/env bash
# CPU use of the real game under Xvfb on a 1920 x 1080 screen, each figure beside its yardstick
# measured in the same run (BENCH_SECONDS each, 30 unless set):
#   the title in a 1 x window with SDL's software renderer, against bench/minimal_sdl clearing
#   and presenting a 640 x 480 window at 60 Hz (goal: at most 1.3);
#   a single-player round and a battle, against minimal_sdl at 20 Hz (goals: at most 2.0);
#   the title in the 2 x window the game opens on such a screen, against minimal_sdl presenting
#   a 1280 x 960 window at 60 Hz (goal: at most 1.5);
#   the title with the renderer SDL picks where its OpenGL is Mesa's llvmpipe (the game gives
#   way to the software renderer), against the title with the software renderer (goal: at most
#   1.2); and, for information, with OpenGL forced on llvmpipe.
# Usage: bench/binary_cpu.sh <build-folder> [<source>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_screen=1920x1080
e2e_begin "$1" "$source_dir"
seconds=${BENCH_SECONDS:-30}
source "$source_dir/bench/cpu_share.bash"
yardstick() {  # yardstick <frames a second> [<scale>]: the minimal program's share of a core
  "$e2e_build/bench/minimal_sdl" "$1" $((seconds + 6)) "${2:-1}" &
  local pid=$!
  sleep 3  # past its start-up
  cpu_share $pid
  wait $pid
}
# to_size <w> <h>: the game's window resized as a player's drag would, and waited for.
to_size() {
  xdotool windowsize "$game_wid" "$1" "$2"
  poll 10 window_is "$1" "$2" || { fail "the window did not take $1 x $2"; return 1; }
  picture_filling
  focus_game
  sleep 2
}
stop_game() {
  game_running || { fail "the game ended during the measurement"; return 1; }
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
}
start_with_renderer() {  # the game alone draws with it, not the tools of the test
  if [ -n "$renderer" ]; then export SDL_RENDER_DRIVER=$renderer; else unset SDL_RENDER_DRIVER; fi
  start_game --verbose
  export SDL_RENDER_DRIVER=software
}
# title_with <renderer or ""> <label>: the title's share with that renderer (SDL's pick for ""),
# and what the game says it draws with.
title_with() {
  renderer=$1
  to_the_title start_with_renderer || return
  to_size 640 480 || return
  sleep 1
  eval "$2=\$(cpu_share \"\$game_pid\")"
  echo "   ($2: $(grep -m1 'renderer' "$e2e_work/game.err"))"
  stop_game
}

title2=0 title=0 round=0 battle=0 picked=0 forced=0
# The title at the 2 x the game opens with on this screen, then at 1 x; then the round.
to_the_title start_game --verbose || e2e_end
window_geometry
echo "   (window $win_w x $win_h; $(grep -m1 'renderer' "$e2e_work/game.err"))"
sleep 3
title2=$(cpu_share "$game_pid")
to_size 640 480 || e2e_end
title=$(cpu_share "$game_pid")
main_menu 0  # SINGLE PLAYER
sleep 4            # past the menu's fade and the round's fade-in
round=$(cpu_share "$game_pid")
stop_game
# A battle in a game of its own: the single-player round cannot be left for the menus.
to_the_title || e2e_end
to_size 640 480 || e2e_end
main_menu 1  # TWO PLAYER BATTLE
sleep 4
battle=$(cpu_share "$game_pid")
stop_game
title_with "" picked
title_with opengl forced
minimal60=$(yardstick 60)
minimal20=$(yardstick 20)
minimal60x2=$(yardstick 60 2)

report() {  # report <what> <share> <yardstick's share> <yardstick> <goal or "-">
  awk -v what="$1" -v g="$2" -v m="$3" -v y="$4" -v goal="$5" -v s="$seconds" 'BEGIN {
    printf "CPU over %d s %s: %.2f %% of a core, %s %.2f %%: ratio %.2f%s\n",
      s, what, 100 * g, y, 100 * m, (m > 0 ? g / m : 0),
      (goal == "-" ? "" : sprintf(" (goal: at most %s)", goal)) }'
}
echo "-- Xvfb at $e2e_screen"
report "on the title screen, 1 x window, software renderer" "$title" "$minimal60" \
  "a minimal SDL program at 60 Hz" 1.3
report "in a single-player round" "$round" "$minimal20" "a minimal SDL program at 20 Hz" 2.0
report "in a battle" "$battle" "$minimal20" "a minimal SDL program at 20 Hz" 2.0
report "on the title screen, 2 x window" "$title2" "$minimal60x2" \
  "a minimal SDL program presenting 1280 x 960 at 60 Hz" 1.5
report "on the title screen with the renderer SDL picks" "$picked" "$title" \
  "the title with the software renderer" 1.2
report "on the title screen with OpenGL forced (llvmpipe)" "$forced" "$title" \
  "the title with the software renderer" -
e2e_end
