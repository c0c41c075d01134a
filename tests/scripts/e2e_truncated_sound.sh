#!/usr/bin/env bash
# The real game with one sound file cut short: it names the file, in its error box and on
# standard error, and ends with status 1 once the box is closed, writing no save file.
# Usage: e2e_truncated_sound.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

rm "$e2e_game/Audio"
cp -r "$e2e_build/game/Audio" "$e2e_game/Audio"
size=$(stat -c %s "$e2e_game/Audio/land.ogg")
truncate -s $((size * 3 / 5)) "$e2e_game/Audio/land.ogg"

start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
answer_box no
# The error box comes once the window is open and the pictures and earlier sounds are loaded;
# the same line goes to standard error first.
error_box_shown() { [ -s "$e2e_work/game.err" ] && wait_box_ready; }
if poll 60 error_box_shown; then ok "an error box shows"; else fail "no error box showed"; fi
if grep -q 'Audio/land.ogg' "$e2e_work/game.err"; then
  ok "standard error names the file: $(head -n 1 "$e2e_work/game.err")"
else
  fail "standard error does not name Audio/land.ogg: $(cat "$e2e_work/game.err")"
fi
game_running && ok "the game waits for the box to be closed" || fail "the game ended before its box was closed"
answer_box yes  # the box's only button answers Enter
if wait_exit 30; then
  [ "$game_status" = 1 ] && ok "exit status 1" || fail "exit status $game_status, not 1"
else
  fail "the game did not end after its error box"
fi
[ ! -e "$e2e_game/save.qdl" ] && ok "no save file written" || fail "a save file was written"
e2e_end
