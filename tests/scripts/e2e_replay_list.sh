#!/usr/bin/env bash
# The list of replays in the real game: ONLINE BATTLE's REPLAYS lists the kept replays, among
# files the game never made (empty, cut short, random bytes, a huge file, a folder and a pipe
# named like replays, a file without read permission), without a crash or a hang; Select watches
# one with REPLAY and ESC TO LEAVE in the corner, shows the result banners at its end and waits
# for a key, then the list again; Esc ends a replay early; Esc goes back to ONLINE BATTLE on
# REPLAYS, and the game quits from its title with status 0. The folder is left as it was.
# Usage: e2e_replay_list.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"
source "$(dirname "$0")/e2e_online.bash"

home=$e2e_work/home
folder=$home/.local/share/quindle/replays
mkdir -p "$folder"
"$e2e_build/tests/make_replay_seeds" "$e2e_work" >/dev/null || { fail "cannot write replays"; e2e_end; }
# The first byte of each is the fuzz target's. Newest first: a round the guest left (2 s), a
# round not finished (20 s), a short one kept by the guest; then what the game did not make.
tail -c +2 "$e2e_work/bots-5" >"$folder/20270101-120500-round-2-host.qrp"
tail -c +2 "$e2e_work/bots-3" >"$folder/20270101-120000-round-1-host.qrp"
tail -c +2 "$e2e_work/bots-2" >"$folder/20261231-235900-round-1-guest.qrp"
head -c 100 "$e2e_work/bots-3" >"$folder/20261231-120000-round-1-host.qrp"
: >"$folder/empty.qrp"
head -c 4096 /dev/urandom >"$folder/random.qrp"
truncate -s 40M "$folder/huge.qrp"
mkdir "$folder/20200101-000000-round-1-host.qrp"
mkfifo "$folder/pipe.qrp"
tail -c +2 "$e2e_work/bots-3" >"$folder/unreadable.qrp"
chmod 000 "$folder/unreadable.qrp"
entries=10
folder_before=$(ls -la --time-style=+%s "$folder" | md5sum)

start_list_game() {
  (cd "$e2e_game" && HOME=$home XDG_DATA_HOME= XDG_STATE_HOME= exec ./quindle --window \
    >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
  game_pid=$!
}
launch_until window 40 start_list_game || { fail "no game window"; e2e_end; }
display_game=$DISPLAY
pid_game=$game_pid
focus_game
wait_art 60 splash "${splash_logo[@]}" && press space
wait_art 60 title "${title_picture[@]}" || { fail "the title never showed"; e2e_end; }

online_rows=(334 346 358 382)
main_menu 3
menu_goto 2 "${online_rows[@]}" && ok "ONLINE BATTLE has REPLAYS at 358, between JOIN A GAME and BACK"
press space
expect_line 10 game 286 "REPLAYS"
expect_line 5 game 446 "SPACE TO WATCH. ESC TO GO BACK"

# rows_drawn: how many of the list's rows (from 304, 12 apart) have letters in them, the
# highlighted one white and the others grey 150.
rows_drawn() {
  line_start game 304 >/dev/null
  local y n=0
  for y in 304 316 328 340 352 364 376 388 400 412 424; do
    if [ "$(convert "$e2e_work/game.png" -crop "640x10+0+$y" +repage \
      -format '%[fx:maxima.r > 0.5 ? 1 : 0]' info:)" = 1 ]; then
      n=$((n + 1))
    fi
  done
  echo "$n"
}
# The rows are looked at in the window's own picture, at 1 x.
[ "$win_w" = 640 ] && [ "$win_h" = 480 ] || fail "the window is ${win_w} x ${win_h}, not 640 x 480"
sleep 1
drawn=$(rows_drawn)
[ "$drawn" = "$entries" ] && ok "the list shows a row for each of its $entries entries" ||
  fail "the list shows $drawn rows, not $entries"
at=$(line_start game 304)
[ "$at" != none ] && [ "$at" -ge 100 ] && [ "$at" -le 103 ] &&
  ok "the newest row is highlighted, its columns from x 100" ||
  fail "the top row's bright letters start at $at, not 100"
keep_shot game list

# Down through every row and round to the top again: each row is read as it shows. A press
# the game missed on a busy machine only takes one more.
top_highlighted() {
  local at
  at=$(line_start game 304)
  [ "$at" != none ] && [ "$at" -le 103 ]
}
downs=0
press Down
downs=1
while ! top_highlighted && [ "$downs" -lt $((2 * entries)) ] && game_running; do
  press Down
  downs=$((downs + 1))
done
game_running && shows_at game 286 "REPLAYS" && ok "the list went through every row, damaged ones too" ||
  fail "the list did not survive its rows (status $(game_running && echo running || echo ended))"
top_highlighted && [ "$downs" -ge "$entries" ] &&
  ok "Down past the last row wraps to the newest ($downs presses for $entries rows)" ||
  fail "after $downs Downs the top row is not highlighted, or came back too soon"

# The newest: a round the guest left after two seconds, kept by the host.
press space
poll 5 in_round game && ok "Select watches the replay, REPLAY in the corner" ||
  fail "no REPLAY in the corner (its line at 4 starts at $(line_start game 4))"
at=$(line_start game 16)
[ "$at" != none ] && [ "$at" -le 8 ] && ok "ESC TO LEAVE under it" || fail "no ESC TO LEAVE (line 16 starts at $at)"
keep_shot game watching

# GAME OVER (frame 5 of the result banners, black transparent) over both holds, at (222, 90)
# and (222, 306): laid over the window's picture, it changes none of its pixels.
convert "$e2e_art/winlose.png" -crop 194x12+970+0 +repage -transparent black "$e2e_work/game-over.png"
banner_at() {  # banner_at <y>, on the last screenshot (the window's own picture, at 1 x)
  local crop=$e2e_work/banner-crop.png
  convert "$e2e_work/game.png" -crop "194x12+222+$1" +repage "$crop"
  [ "$(convert "$crop" -depth 8 rgb:- | md5sum)" = \
    "$(convert "$crop" "$e2e_work/game-over.png" -composite -depth 8 rgb:- | md5sum)" ]
}
banners_shown() { line_start game 4 >/dev/null && banner_at 90 && banner_at 306; }
banners_shown && fail "the banners show while the round still runs"
if poll 10 banners_shown; then
  ok "the round's result banners show at its end"
  keep_shot game banners
  sleep 4
  banners_shown && in_round game && ok "four seconds later the replay still waits for a key" ||
    fail "the replay's end did not wait for a key"
else
  fail "no result banners at the replay's end"
  keep_shot game no-banners
fi
press space
expect_line 5 game 286 "REPLAYS"
at=$(line_start game 304)
[ "$at" != none ] && [ "$at" -le 103 ] && ok "a key goes back to the list, on the row watched" ||
  fail "the list is not on the row watched (top row bright from $at)"

# The next: twenty seconds of a round; Esc leaves it early.
press Down space
poll 5 in_round game || fail "the second replay did not start"
sleep 1
press Escape
expect_line 5 game 286 "REPLAYS"

press Escape
at=$(menu_row "${online_rows[@]}")
[ "$at" = 2 ] && ok "Esc goes back to ONLINE BATTLE, on REPLAYS" || fail "Esc left the list for row $at"
[ "$(ls -la --time-style=+%s "$folder" | md5sum)" = "$folder_before" ] &&
  ok "the folder is as it was" || fail "the list changed the folder"

press Escape
sleep 1
quits_with_zero game
e2e_end
