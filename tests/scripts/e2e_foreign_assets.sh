#!/usr/bin/env bash
# The real game with a player's own files: the title picture as a 16-bit interlaced PNG with
# gamma, chromaticity and ICC-profile chunks, and all nine sounds at other rates and channel
# counts, some with bytes after their last page or without the end-of-stream flag. The title
# shows its stored colours (keyed out where they are the mask colour), a round plays with
# every sound, and the game quits from its title with status 0.
# Usage: e2e_foreign_assets.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

rm "$e2e_game/Graphics" "$e2e_game/Audio"
cp -r "$e2e_build/game/Graphics" "$e2e_game/Graphics"
cp -r "$e2e_build/game/Audio" "$e2e_game/Audio"
if ! "$e2e_build/tests/foreign_assets" "$e2e_build/game" "$e2e_game" >"$e2e_work/foreign.log"; then
  fail "the foreign files could not be written: $(cat "$e2e_work/foreign.log")"
  e2e_end
fi
sed 's/^/  /' "$e2e_work/foreign.log"
cmp -s "$e2e_game/Graphics/title.png" "$e2e_art/title.png" && fail "the title file was not replaced"
for name in bgm combo land throw plane end menu forward back; do
  cmp -s "$e2e_game/Audio/$name.ogg" "$e2e_build/game/Audio/$name.ogg" && fail "$name.ogg was not replaced"
done

start_to_question 40 || { fail "the full-screen question did not show"; e2e_end; }
answer_box no
wait_window 60 || { fail "no game window opened"; e2e_end; }
focus_game
wait_art 60 splash "${splash_logo[@]}" || { fail "the logo never showed whole:$art_mismatch"; e2e_end; }
press space
# The probe points come from our own title.png: the colours the foreign file stores.
if wait_art 60 title "${title_picture[@]}"; then
  ok "the foreign title shows its stored colours"
else
  fail "the foreign title shows other colours:$art_mismatch"
fi
# Where the title's pixels are the mask colour the background shows through, not green.
green=$(convert "$e2e_work/title.png" -fill black +opaque '#00FF00' -fill white -opaque '#00FF00' \
  -format '%[fx:mean*w*h]' info:)
[ "${green%.*}" = 0 ] && ok "no mask-coloured pixel on screen" || fail "$green mask-coloured pixels on screen"

main_menu 0  # SINGLE PLAYER
# The play screen of a single-player round shows the small title at (201, 32).
if wait_art 60 round titlesmall.png 00ff00 201 32; then ok "a round started"; else
  fail "no round started:$art_mismatch"; fi
sleep 2
for lane in Left Right Up Down Left; do  # throws: the throw, landing and combo sounds
  xdotool keydown "$lane"; sleep 0.3; xdotool keyup "$lane"
  press Control_R
  sleep 1
done
shot played
if game_running && art_shown "$e2e_work/played.png" titlesmall.png 00ff00 201 32; then
  ok "the round plays on with the foreign sounds"
else
  fail "the round did not play on:$art_mismatch"
fi
press Escape  # ends the round: the end sound
sleep 8
for _ in $(seq 20); do
  game_running || break
  press Escape
  sleep 2
done
if wait_exit 60; then
  [ "$game_status" = 0 ] && ok "the game quits with status 0" || fail "the game ended with status $game_status"
else
  fail "the game did not quit"
fi
[ -s "$e2e_work/game.err" ] && fail "the game wrote to standard error: $(head -c 300 "$e2e_work/game.err")"
e2e_end
