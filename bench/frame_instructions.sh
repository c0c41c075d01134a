#!/usr/bin/env bash
# Instructions per presented frame of the real game under Xvfb, counted by callgrind, beside the
# bare present loop's (bench/minimal_sdl clearing and presenting a 640 x 480 window, and one
# of 1280 x 960): a figure that holds still where CPU time on a shared machine does not.
#
# Callgrind writes a profile of the game's main thread after every present, so each profile is
# exactly one frame: its drawing, its present, and the game's own work since the frame before.
# A frame's kind is read from the functions it ran: a round's frame runs showRoundFrame, the
# title's frame drawTitleTexts, and a frame under a fade blends the fade's translucent
# rectangle (blendRect). The figures, each the median of its frames:
#   the title in the 2 x window the game opens with on a 1920 x 1080 screen, and in a 1 x one
#   (FRAME_SECONDS of frames each, 8 unless set);
#   a single-player round and a battle, their frames without a fade (FRAME_SECONDS each);
#   the opening fade: a battle's first frames, fading in over the drifting background;
#   the closing fade: the frames of the fade to black at the end of that battle (Esc), over
#   a picture that no longer moves.
# Usage: bench/frame_instructions.sh <build-folder> [<source>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_screen=1920x1080
e2e_begin "$1" "$source_dir"
command -v valgrind >/dev/null || { echo "skipped: valgrind is not installed"; exit 0; }
seconds=${FRAME_SECONDS:-8}
profiles=$e2e_work/profiles
mkdir -p "$profiles"

# counted <name> <program> [<argument>...]: the program under callgrind in the game folder, a
# profile of each thread written after every call of a function matching $present_at.
counted() {
  local name=$1
  shift
  (cd "$e2e_game" && exec valgrind --tool=callgrind --separate-threads=yes --dump-instr=no \
    --dump-after="$present_at" --callgrind-out-file="$profiles/$name" \
    "$@" >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
  game_pid=$!
}
# frames <name>: how many profiles of the main thread the program has written so far.
frames() { find "$profiles" -name "$1.*-01" | wc -l; }

# summary <name> <first> <last> <kind>: the median instructions and the count of the frames
# first..last (profile numbers) of the kind: title, round, fade (a round's frame under a fade),
# or any.
summary() {
  local name=$1 first=$2 last=$3 kind=$4 n file
  for ((n = first; n <= last; ++n)); do
    file=$profiles/$name.$n-01
    [ -f "$file" ] || continue
    awk -v kind="$kind" '
      /^summary:/ { total = $2 }
      /drawTitleTexts\(/ { title = 1 }
      /showRoundFrame\(/ { round = 1 }
      /blendRect\(/ { blend = 1 }
      END {
        if (kind == "title" && !(title && !blend)) exit
        if (kind == "round" && !(round && !blend)) exit
        if (kind == "fade" && !(round && blend)) exit
        if (total != "") print total
      }' "$file"
  done | sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "0 0"; exit }
    printf "%d %d\n", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), NR }'
}

to_size() {
  xdotool windowsize "$game_wid" "$1" "$2"
  poll 30 window_is "$1" "$2" || { fail "the window did not take $1 x $2"; return 1; }
  picture_filling
  focus_game
}
# window_phase <name> <label>: the frames of the next FRAME_SECONDS, as first and last.
window_phase() {
  sleep 2  # past what the last step set moving
  eval "$2_first=\$((\$(frames \"$1\") + 1))"
  sleep "$seconds"
  eval "$2_last=\$(frames \"$1\")"
}
stop_game() {
  game_running || { fail "the game ended during the count"; return 1; }
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
}
start_counted_game() { counted "$run" ./quindle --window; }

present_at='*SdlPlatform::presentFrame*'
run=game-title
launch_until window 120 start_counted_game || { fail "no game window under callgrind"; e2e_end; }
focus_game
wait_art 180 splash "${splash_logo[@]}" && press space
wait_art 180 title "${title_picture[@]}" || { fail "the title never showed"; e2e_end; }
window_phase "$run" title2
to_size 640 480 || e2e_end
window_phase "$run" title1
main_menu 0  # SINGLE PLAYER
sleep 10     # past the menu's fade and the round's fade-in
window_phase "$run" round
stop_game

# The battle in a game of its own: the single-player round cannot be left for the menus.
run=game
launch_until window 120 start_counted_game || { fail "no game window under callgrind"; e2e_end; }
focus_game
wait_art 180 splash "${splash_logo[@]}" && press space
wait_art 180 title "${title_picture[@]}" || { fail "the title never showed"; e2e_end; }
to_size 640 480 || e2e_end
before_battle=$(frames game)
main_menu 1  # TWO PLAYER BATTLE
sleep 10
window_phase game battle
press Escape  # the battle ends: its result, then the fade to black
wait_art 240 title "${title_picture[@]}" || fail "the title did not come back after the battle"
sleep 2
after_battle=$(frames game)
stop_game

read -r title2 title2_n < <(summary game-title "$title2_first" "$title2_last" title)
read -r title1 title1_n < <(summary game-title "$title1_first" "$title1_last" title)
read -r round round_n < <(summary game-title "$round_first" "$round_last" round)
read -r battle battle_n < <(summary game "$battle_first" "$battle_last" round)
read -r opening opening_n < <(summary game "$before_battle" "$battle_first" fade)
read -r closing closing_n < <(summary game "$battle_last" "$after_battle" fade)

# The bare loop: its main thread's profile after every present.
present_at=SDL_RenderPresent
bare() {  # bare <name> <scale>
  counted "$1" "$e2e_build/bench/minimal_sdl" 60 "$seconds" "$2"
  wait "$game_pid"
  summary "$1" 2 100000 any
}
read -r bare1 bare1_n < <(bare bare1 1)
read -r bare2 bare2_n < <(bare bare2 2)

row() {  # row <what> <instructions> <frames> <yardstick's instructions>
  awk -v what="$1" -v i="$2" -v n="$3" -v y="$4" 'BEGIN {
    printf "%-44s %12d  (%4d frames)  %6.2f x the bare loop\n", what, i, n, (y > 0 ? i / y : 0) }'
}
echo "-- instructions per presented frame (median), Xvfb at $e2e_screen, callgrind"
row "the bare loop, 640 x 480" "$bare1" "$bare1_n" "$bare1"
row "the bare loop, 1280 x 960" "$bare2" "$bare2_n" "$bare2"
row "the title, 1 x window" "$title1" "$title1_n" "$bare1"
row "the title, 2 x window" "$title2" "$title2_n" "$bare2"
row "a single-player round" "$round" "$round_n" "$bare1"
row "a battle" "$battle" "$battle_n" "$bare1"
row "the opening fade (a battle fading in)" "$opening" "$opening_n" "$bare1"
row "the closing fade (the battle's end)" "$closing" "$closing_n" "$bare1"
for n in "$title1_n" "$title2_n" "$round_n" "$battle_n" "$opening_n" "$closing_n"; do
  [ "$n" -gt 0 ] || fail "a figure has no frames"
done
e2e_end
