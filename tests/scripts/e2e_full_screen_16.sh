#!/usr/bin/env bash
# The real game answered Yes, then No: full screen at depth 16 with the pointer hidden, the logo
# splash runs its whole course, the title follows, F11 gives a window of 16-bit colour and F11
# again full screen, and Esc on the title quits with a save file of the defaults.
# Usage: e2e_full_screen_16.sh <build-folder> <source-folder>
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

# F11: the window at its start size (1 x on this display), centred, still in 16-bit colour;
# F11 again: full screen once more.
xdotool key F11
if poll 10 window_is 640 480; then
  ok "F11: a window of 640 x 480"
  # The window's place is read again at every look: it can still move after it took its size.
  title_in_window() {
    window_geometry && pic_x=$win_x pic_y=$win_y pic_w=640 pic_h=480 &&
      wait_art_once window "${title_picture[@]}" 16
  }
  poll 20 title_in_window && ok "the window shows the title in 16-bit colour" ||
    fail "the window does not show the title in 16-bit colour:$art_mismatch"
  off_grid=$(colours_off_565 "$e2e_work/window.png")
  [ "${off_grid%% *}" = 0 ] || fail "the window is not in 16-bit colour: $off_grid colours off the 5-6-5 grid"
else
  fail "after F11 the window is ${win_w}x${win_h}, not 640x480"
fi
xdotool key F11
poll 10 window_is 1024 768 && ok "F11 again: full screen" || fail "after F11 again the window is ${win_w}x${win_h}"
wait_window 10
wait_art 20 full-again "${title_picture[@]}" 16 || fail "full screen does not show the title again:$art_mismatch"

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
