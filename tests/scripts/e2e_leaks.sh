#!/usr/bin/env bash
# A whole game of the real binary leaks nothing of ours: start-up, splash, title, a single-player
# round with throws, the end of the round, the options menu, and quit. Under valgrind in the
# normal build; the sanitizer build's LeakSanitizer in the sanitizer build (valgrind cannot run
# that). The library reports we accept are in tests/leaks/, each with its reason.
# Usage: e2e_leaks.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"


launch() {
  if [ $checker = lsan ]; then
    start_game
  else
    last_box_picture=none
    (cd "$e2e_game" && exec valgrind --leak-check=full --show-leak-kinds=definite,indirect \
      --keep-debuginfo=yes --num-callers=40 --suppressions="$e2e_source/tests/leaks/valgrind.supp" \
      --log-file="$e2e_work/valgrind.log" ./quindle >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
    game_pid=$!
  fi
}
if ldd "$e2e_game/quindle" | grep -q libasan; then
  checker=lsan
  export ASAN_OPTIONS=detect_leaks=1
  export LSAN_OPTIONS="suppressions=$e2e_source/tests/leaks/lsan.supp:print_suppressions=1"
else
  checker=valgrind
  command -v valgrind >/dev/null || { fail "valgrind is missing (scripts/install-deps installs it)"; e2e_end; }
fi
e2e_log "checking with $checker"

# Under valgrind the start takes a while; a start that hangs or loses its message box is
# tried again.
launch_until question 120 launch || { fail "the full-screen question did not show"; e2e_end; }
answer_box no
wait_window 180 || { fail "no game window opened"; e2e_end; }
focus_game
wait_art 300 splash "${splash_logo[@]}" || { fail "the logo never showed whole:$art_mismatch"; e2e_end; }
press space
wait_art 300 title "${title_picture[@]}" || { fail "the title never showed whole:$art_mismatch"; e2e_end; }
e2e_log "title"

main_menu 2                        # OPTIONS
menu_goto 1 "${options_menu_rows[@]}" && press space space  # BACKGROUND off and on again
press Escape                       # the main menu
menu_goto 0 "${main_menu_rows[@]}" && press space  # SINGLE PLAYER
title_gone() { shot round && ! art_shown "$e2e_work/round.png" "${title_picture[@]}"; }
poll 120 title_gone || fail "no round started"
sleep 3
for lane in Left Right Up Down Left; do  # a few throws into different lanes
  xdotool keydown "$lane"; sleep 0.3; xdotool keyup "$lane"
  press Control_R
  sleep 1
done
e2e_log "round played"
press Escape  # ends the round
sleep 8       # the result banners
# Esc accepts a high-score name, should the throws have made one, and quits from the title.
for _ in $(seq 30); do
  game_running || break
  press Escape
  sleep 2
done
if wait_exit 300; then
  [ "$game_status" = 0 ] && ok "the game quits from its title screen" || fail "the game ended with status $game_status"
else
  fail "the game did not quit"
fi
[ -s "$e2e_game/save.qdl" ] || fail "no save file written"

if [ $checker = valgrind ]; then
  # SDL forks for its message boxes, so the log holds a summary for every process: add them up.
  summary=$(grep -E 'definitely lost:|indirectly lost:|possibly lost:|suppressed:' "$e2e_work/valgrind.log" |
    sed 's/^==[0-9]*== *//')
  echo "$summary"
  definite=$(awk '/definitely lost:/ { gsub(",", "", $3); n += $3 } END { print n + 0 }' <<<"$summary")
  indirect=$(awk '/indirectly lost:/ { gsub(",", "", $3); n += $3 } END { print n + 0 }' <<<"$summary")
  if [ "${definite:-x}" = 0 ] && [ "${indirect:-x}" = 0 ]; then
    ok "valgrind: nothing definitely or indirectly lost beyond the listed library reports"
  else
    fail "valgrind: ${definite:-?} bytes definitely and ${indirect:-?} indirectly lost:"
    grep -A40 -E 'definitely lost in|indirectly lost in' "$e2e_work/valgrind.log" | sed 's/^==[0-9]*== *//' | head -120
  fi
  ours=$(grep -cE '^==[0-9]+== +(at|by) .*quindle::' "$e2e_work/valgrind.log")
  echo "valgrind's full log has $ours stack lines in our code (possibly lost and other reports included)"
else
  if grep -q 'LeakSanitizer: detected memory leaks' "$e2e_work/game.err"; then
    fail "LeakSanitizer found leaks:"
    sed -n '/LeakSanitizer/,/SUMMARY/p' "$e2e_work/game.err" | head -120
  else
    ok "LeakSanitizer: no leaks beyond the listed library reports"
    sed -n '/Suppressions used/,/^---*$/p' "$e2e_work/game.err"
  fi
fi
e2e_end
