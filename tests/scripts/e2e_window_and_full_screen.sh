#!/usr/bin/env bash
# The real game in a window on a large display: it opens at twice the picture's size, a window
# resized to 1400 x 1000 shows 1280 x 960 of exact 2 x 2 blocks centred on black, F11 gives full
# screen and F11 again the window at its old size, and Alt+Enter on the main menu switches
# without selecting; the pointer shows over the window on the menus and hides in a round, where
# F11 works as well. Usage: e2e_window_and_full_screen.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_screen=1600x1200
e2e_begin "$@"

# picture_at <multiple>: the picture as the window shows it now, a whole multiple centred.
# wait_art_at <multiple> <seconds> <shot name> <picture...>: wait_art that looks for the window's
# place again at every look, since a window can still move after it took its size.
art_at_once() { picture_at "$1" && wait_art_once "${@:2}"; }
wait_art_at() {
  local multiple=$1 limit=$2
  shift 2
  poll "$limit" art_at_once "$multiple" "$@"
}
picture_at() {
  window_geometry
  pic_w=$((640 * $1))
  pic_h=$((480 * $1))
  pic_x=$((win_x + (win_w - pic_w) / 2))
  pic_y=$((win_y + (win_h - pic_h) / 2))
}

start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
answer_box no
wait_window 60 || { fail "no game window opened"; e2e_end; }
window_geometry
[ "${win_w}x${win_h}" = 1280x960 ] && ok "the window opens at 1280 x 960 on the $e2e_screen display" ||
  fail "the window opened at ${win_w}x${win_h}, not 1280x960 on the $e2e_screen display"
picture_at 2
focus_game
wait_art 60 splash "${splash_logo[@]}" || fail "the logo never showed whole at 2 x:$art_mismatch"
press space
wait_art 60 title "${title_picture[@]}" || { fail "the title never showed whole at 2 x:$art_mismatch"; e2e_end; }

# --- resized by the player
xdotool windowsize "$game_wid" 1400 1000
poll 10 window_is 1400 1000 || fail "the window did not take the size 1400x1000 (${win_w}x${win_h})"
picture_at 2
if wait_art 20 resized "${title_picture[@]}"; then
  ok "resized to 1400 x 1000 the window shows the title at 2 x"
else
  fail "the resized window does not show the title at 2 x:$art_mismatch"
fi
# Every 2 x 2 block of the picture is one colour: halved and doubled again it is unchanged.
geometry="${pic_w}x${pic_h}+${pic_x}+${pic_y}"
convert "$e2e_work/resized.png" -crop "$geometry" +repage "$e2e_work/picture.png"
convert "$e2e_work/picture.png" -sample 50% -sample 200% "$e2e_work/blocks.png"
differ=$(compare -metric AE "$e2e_work/picture.png" "$e2e_work/blocks.png" null: 2>&1)
[ "$differ" = 0 ] && ok "1280 x 960 of exact 2 x 2 blocks" || fail "$differ pixels are not in 2 x 2 blocks"
colours=$(convert "$e2e_work/picture.png" -unique-colors -format '%w' info:)
[ "${colours:-0}" -gt 8 ] || fail "the picture has only ${colours:-no} colours: not the title"
# Black all round: the bands left, right, above and below the picture.
bands_black=1
for band in "60x1000+$win_x+$win_y" "60x1000+$((pic_x + pic_w))+$win_y" \
  "1400x20+$win_x+$win_y" "1400x20+$win_x+$((pic_y + pic_h))"; do
  brightest=$(convert "$e2e_work/resized.png" -crop "$band" +repage -format '%[fx:maxima]' info:)
  [ "$brightest" = 0 ] || { bands_black=0; fail "the band $band is not black (brightest $brightest)"; }
done
[ $bands_black = 1 ] && ok "the picture sits centred, 60 and 20 pixels of black around it"

# --- F11 and back
old_x=$win_x old_y=$win_y
xdotool key F11
if poll 10 window_is 1600 1200 && [ "$win_x" = 0 ] && [ "$win_y" = 0 ]; then
  ok "F11: the window covers the $e2e_screen display"
else
  fail "after F11 the window is ${win_w}x${win_h}+$win_x+$win_y, not the whole display"
fi
picture_filling
wait_art 20 full "${title_picture[@]}" && ok "full screen shows the title filling the display" ||
  fail "full screen does not show the title:$art_mismatch"
xdotool key F11
if poll 10 window_is 1400 1000 && [ "$win_x" = "$old_x" ] && [ "$win_y" = "$old_y" ]; then
  ok "F11 again: the window is back at 1400x1000+$old_x+$old_y"
else
  fail "after F11 again the window is ${win_w}x${win_h}+$win_x+$win_y, not 1400x1000+$old_x+$old_y"
fi
picture_at 2
wait_art_at 2 20 back "${title_picture[@]}" || fail "the window does not show the title again:$art_mismatch"

# --- Alt+Enter on the main menu: full screen, and the menu stays (a round would replace the
# title picture, and Esc twice would not quit)
focus_game
press Return
sleep 1
xdotool key alt+Return
poll 10 window_is 1600 1200 && ok "Alt+Enter on the main menu: full screen" ||
  fail "after Alt+Enter the window is ${win_w}x${win_h}, not the whole display"
picture_filling
sleep 3
wait_art 5 menu "${title_picture[@]}" && ok "the main menu still shows after Alt+Enter: nothing was selected" ||
  fail "Alt+Enter left the main menu:$art_mismatch"
xdotool key alt+Return
poll 10 window_is 1400 1000 && ok "Alt+Enter again: the window at 1400 x 1000" ||
  fail "after Alt+Enter again the window is ${win_w}x${win_h}"
focus_game
picture_at 2
pointer_is() { [ "$("$e2e_work/x_probe" pointer)" = "$1" ]; }
poll 5 pointer_is visible && ok "the pointer shows over the window on the main menu" ||
  fail "the pointer is hidden over the window on the main menu"

# --- a round: the pointer keeps out of the way, and F11 works here too
press Return
wait_art 20 round titlesmall.png 00ff00 201 32 && ok "Enter on the main menu starts a single-player round" ||
  fail "no round after Enter on the main menu:$art_mismatch"
poll 5 pointer_is hidden && ok "the pointer is hidden over the window in a round" ||
  fail "the pointer shows over the window in a round"
xdotool key F11
poll 10 window_is 1600 1200 && ok "F11 in a round: full screen" || fail "F11 in a round left the window ${win_w}x${win_h}"
picture_filling
wait_art 20 round-full titlesmall.png 00ff00 201 32 && ok "the round goes on in full screen" ||
  fail "the round does not show in full screen:$art_mismatch"
xdotool key F11
poll 10 window_is 1400 1000 && ok "F11 again in the round: the window at 1400 x 1000" ||
  fail "after F11 again in the round the window is ${win_w}x${win_h}"
picture_at 2
focus_game
press Escape  # ends the round: no high score, back to the title after the result
wait_art_at 2 30 title-again "${title_picture[@]}" || fail "the title did not follow the round:$art_mismatch"
poll 5 pointer_is visible && ok "the pointer shows again on the title" ||
  fail "the pointer stays hidden on the title after the round"
press Escape
if wait_exit 30; then
  [ "$game_status" = 0 ] && ok "Esc on the title quits (status 0)" || fail "the game ended with status $game_status"
else
  fail "Esc on the title did not end the game"
fi
want=$(save_bytes 10 1 1 1 0)
[ "$(hex_of "$e2e_game/save.qdl" 2>/dev/null)" = "$want" ] && ok "save.qdl holds the defaults" ||
  fail "save.qdl is $(hex_of "$e2e_game/save.qdl" 2>/dev/null || echo missing), not the defaults"
e2e_end
