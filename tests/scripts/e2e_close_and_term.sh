#!/usr/bin/env bash
# The real game on its title screen: the window's close button does not end it (the game ends
# from its title screen only), and SIGTERM ends it at once, without a crash and without saving.
# Usage: e2e_close_and_term.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
answer_box no
wait_window 60 || { fail "no game window opened"; e2e_end; }
focus_game
wait_art 60 splash "${splash_logo[@]}" || { fail "the logo never showed whole:$art_mismatch"; e2e_end; }
press space
wait_art 60 title "${title_picture[@]}" || fail "the title never showed whole:$art_mismatch"

"$e2e_work/x_probe" close "$game_wid"
sleep 2
if game_running && xwininfo -id "$game_wid" >/dev/null 2>&1; then
  ok "the close button leaves the game and its window open"
else
  fail "the close button ended the game"
fi
# Still drawing: the background drifts from one frame to the next.
shot running1
sleep 0.5
shot running2
[ "$(crop_sum "$e2e_work/running1.png" 0 0 640 120)" != "$(crop_sum "$e2e_work/running2.png" 0 0 640 120)" ] &&
  ok "the title screen keeps moving" || fail "the picture froze after the close button"

kill -TERM "$game_pid"
if wait_exit 10; then
  [ "$game_status" = 143 ] && ok "SIGTERM ends the game (status 143: the signal's own ending)" ||
    fail "after SIGTERM the status is $game_status, not 143"
else
  fail "SIGTERM did not end the game"
fi
if grep -qiE 'sanitizer|segmentation|abort|core dumped' "$e2e_work/game.err"; then
  fail "the game crashed on the way out: $(cat "$e2e_work/game.err")"
fi
[ ! -e "$e2e_game/save.qdl" ] && ok "nothing saved" || fail "a save file was written"
e2e_end
