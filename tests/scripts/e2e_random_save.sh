#!/usr/bin/env bash
# The real game over a save.qdl of 127 random bytes: it starts, shows the title with whatever
# high score and name the bytes make, and quitting from the title writes the very same bytes
# back. E2E_SAVE_HEX=<254 hex digits> replays a given file. Usage: e2e_random_save.sh <build> <source>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

if [ -n "${E2E_SAVE_HEX:-}" ]; then
  printf '%s' "$E2E_SAVE_HEX" | sed 's/../\\x&/g' | xargs -0 printf '%b' >"$e2e_game/save.qdl"
else
  head -c 127 /dev/urandom >"$e2e_game/save.qdl"
fi
bytes=$(hex_of "$e2e_game/save.qdl")
echo "save.qdl: $bytes (E2E_SAVE_HEX=$bytes replays it)"

start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
answer_box no
wait_window 60 || { fail "no game window opened"; e2e_end; }
focus_game
wait_art 60 splash "${splash_logo[@]}" || { fail "the logo never showed whole:$art_mismatch"; e2e_end; }
press space
if wait_art 60 title "${title_picture[@]}"; then ok "the title shows"; else fail "the title never showed whole:$art_mismatch"; fi

# The line under the title alternates between the prompt and "HIGH <score> <name>"; the high-score
# line comes 15 blink cycles (about 15 s) after the title starts and stays about 5 s. Look at that
# band until it has shown two different pictures, so the high-score line has been drawn.
band_pictures=()
band_changed() {
  shot band
  local sum
  sum=$(crop_sum "$e2e_work/band.png" 0 350 640 20)
  [[ " ${band_pictures[*]} " == *" $sum "* ]] || band_pictures+=("$sum")
  [ ${#band_pictures[@]} -ge 3 ]  # blank, prompt and the high-score line
}
if poll 40 band_changed; then ok "the line under the title showed its three states"; else
  fail "the line under the title showed only ${#band_pictures[@]} different pictures"; fi
game_running && ok "the game runs on with the high-score line drawn" || fail "the game ended on the title screen"

press Escape
if wait_exit 30; then
  [ "$game_status" = 0 ] && ok "Esc on the title quits" || fail "the game ended with status $game_status"
else
  fail "Esc on the title did not end the game"
fi
after=$(hex_of "$e2e_game/save.qdl")
[ "$after" = "$bytes" ] && ok "save.qdl written back byte for byte" || fail "save.qdl came back as $after"
e2e_end
