#!/usr/bin/env bash
# The real game answered Yes, then No: full screen at depth 16 with the pointer hidden, the logo
# splash runs its whole course, the title follows, and Esc on the title quits with a save file
# of the defaults. Usage: e2e_full_screen_16.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
answer_box yes
wait_box 60 || { fail "the colour-depth question did not follow Yes"; e2e_end; }
answer_box no
wait_window 60 || { fail "no game window opened"; e2e_end; }
opened=$(now)

if [ "${win_w}x${win_h}" = "$e2e_screen" ] && [ "$win_x" = 0 ] && [ "$win_y" = 0 ]; then
  ok "full screen: the window covers the $e2e_screen screen"
else
  fail "the window is ${win_w}x${win_h}+$win_x+$win_y, not the whole $e2e_screen screen"
fi

focus_game  # the pointer now rests over the game
pointer_hidden() { [ "$("$e2e_work/x_probe" pointer)" = hidden ]; }
poll 10 pointer_hidden && ok "the pointer is hidden over the game" || fail "the pointer shows over the game"

if wait_art 60 splash "${splash_logo[@]}" 16; then
  ok "the logo splash shows the logo"
else
  fail "the logo never showed whole:$art_mismatch"
fi

# Nothing is pressed: the splash holds the logo, fades out and keeps one black second; the
# title then fades in over 2.5 s. About 11 s from the window's first frame in all.
if wait_art 60 title "${title_picture[@]}" 16; then
  took=$(seconds_since "$opened")
  ok "the title shows, $took s after the window opened"
  awk -v t="$took" 'BEGIN { exit !(t >= 10.5) }' || fail "the splash was cut short: the title came after $took s"
else
  fail "the title never showed whole:$art_mismatch"
fi

# Every colour on screen is one a 16-bit display can show.
off_grid=$(colours_off_565 "$e2e_work/title.png")
[ "${off_grid%% *}" = 0 ] && ok "16-bit colour: $off_grid colours off the 5-6-5 grid" ||
  fail "not 16-bit colour: $off_grid colours off the 5-6-5 grid"

press Escape
if wait_exit 30; then
  [ "$game_status" = 0 ] && ok "Esc on the title quits (status 0)" || fail "the game ended with status $game_status"
else
  fail "Esc on the title did not end the game"
fi

want=$(save_bytes 10 1 1 1 0)
if [ -f "$e2e_game/save.qdl" ] && [ "$(hex_of "$e2e_game/save.qdl")" = "$want" ]; then
  ok "save.qdl holds the 127 bytes of the defaults"
else
  fail "save.qdl is $(hex_of "$e2e_game/save.qdl" 2>/dev/null || echo missing), not $want"
fi
e2e_end
