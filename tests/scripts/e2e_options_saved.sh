#!/usr/bin/env bash
# The real game in a window (No at the first question): the background and both players'
# control schemes changed in the options menu are in save.qdl after quitting, and a second start
# shows the same options menu. Usage: e2e_options_saved.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

# Up to the title screen in a window, skipping the splash once the logo is whole.
start_to_title() {
  start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
  answer_box no
  wait_window 60 || { fail "no game window opened"; e2e_end; }
  focus_game
  wait_art 60 splash "${splash_logo[@]}" || { fail "the logo never showed whole:$art_mismatch"; e2e_end; }
  press space
  wait_art 60 title "${title_picture[@]}" || { fail "the title never showed whole:$art_mismatch"; e2e_end; }
}

# The rows PLAYER ONE and PLAYER TWO of the options menu, labels included.
scheme_rows() { crop_sum "$e2e_work/$1.png" 230 330 220 28; }
quit_from_options() {  # options -> main menu -> title -> quit, an Esc at a time until it ends
  local tries
  for tries in 1 2 3 4 5 6 7 8; do
    press Escape
    poll 2 game_ended && break
  done
  wait_exit 30 && [ "$game_status" = 0 ] || fail "quitting from the title did not end the game cleanly (status ${game_status:-none})"
}

goto_row() { menu_goto "$1" "${options_menu_rows[@]}"; }

# ---- first run: change the options
start_to_title
if [ "${win_w}x${win_h}" = 640x480 ]; then ok "a 640 x 480 window"; else fail "the window is ${win_w}x${win_h}"; fi
pointer_visible() { [ "$("$e2e_work/x_probe" pointer)" = visible ]; }
pointer_visible && ok "the pointer shows over the window" || fail "the pointer is hidden in a window"
off_grid=$(colours_off_565 "$e2e_work/title.png")
[ "${off_grid%% *}" != 0 ] && ok "32-bit colour: $off_grid colours off the 16-bit grid" ||
  fail "a window shows only 16-bit colours ($off_grid off the grid)"

main_menu 2                  # OPTIONS
goto_row 1 && press space    # BACKGROUND off
goto_row 2
sleep 0.5
shot before
press space                  # player one: cursor keys -> joypad 1
goto_row 3 && press space    # player two: WASD -> cursor keys
goto_row 2
sleep 0.5
shot after
quit_from_options

want=$(save_bytes 10 0 1 2 1)
got=$(hex_of "$e2e_game/save.qdl" 2>/dev/null || echo missing)
[ "$got" = "$want" ] && ok "save.qdl: background off, player one on joypad 1, player two on the cursor keys" ||
  fail "save.qdl is $got, not $want"
[ "$(scheme_rows before)" != "$(scheme_rows after)" ] || fail "the options menu did not change its scheme rows"

# ---- second run: the options as saved
start_to_title
# The background was saved off: the title screen's corners stay black.
corner=$(hex_at "$e2e_work/title.png" $(screen_xy 8 8) $(screen_xy 630 300))
[ "$corner" = "000000 000000 " ] && ok "the background stays off" || fail "the background shows ($corner)"
main_menu 2
goto_row 2                   # PLAYER ONE, as when the first run looked
sleep 0.5
shot again
[ "$(scheme_rows again)" = "$(scheme_rows after)" ] && ok "the second start shows both changed schemes" ||
  fail "the scheme rows differ from the first run's (see after.png and again.png)"
quit_from_options
[ "$(hex_of "$e2e_game/save.qdl")" = "$want" ] && ok "the second quit writes the same bytes" ||
  fail "the second quit wrote $(hex_of "$e2e_game/save.qdl")"
e2e_end
