#!/usr/bin/env bash
# The real game in a window: PLAYER TWO set to CPU NORM in the options, a battle started, and
# player two's hold fills while nobody touches a key, player one's staying empty; the scheme is
# in save.qdl after quitting. Usage: e2e_cpu_battle.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

goto_row() { menu_goto "$1" "${options_menu_rows[@]}"; }
# The far rows of each hold (rows 0 to 2 of the oblique view), where thrown bags come to rest
# first; the handler and the bag in its hands stand beside row 3, outside these.
hold_one() { crop_sum "$e2e_work/$1.png" 300 60 180 160; }
hold_two() { crop_sum "$e2e_work/$1.png" 300 276 180 160; }

to_the_title || e2e_end
main_menu 2                       # OPTIONS
goto_row 1 && press space         # BACKGROUND off: between two shots only the round moves
goto_row 3
shot wasd
for step in 1 2 3 4 5; do press space; sleep 0.3; done   # WASD SPC -> ... -> CPU NORM
shot cpu_norm
[ "$(crop_sum "$e2e_work/wasd.png" 230 342 220 12)" != "$(crop_sum "$e2e_work/cpu_norm.png" 230 342 220 12)" ] &&
  ok "the PLAYER TWO row changed" || fail "the PLAYER TWO row shows the same label (see cpu_norm.png)"
press Escape                      # main menu, on OPTIONS
menu_goto 1 "${main_menu_rows[@]}" && press space   # TWO PLAYER BATTLE

# The menu fades out and the round fades in (about 2.5 s); no key is touched from here on.
sleep 3
shot early
sleep 7
shot later
[ "$(hold_two early)" != "$(hold_two later)" ] && ok "player two's hold fills with no key pressed" ||
  fail "player two's hold did not change (see early.png and later.png)"
[ "$(hold_one early)" = "$(hold_one later)" ] && ok "player one's hold, with nobody at its keys, stays as it was" ||
  fail "player one's hold changed with no key pressed (see early.png and later.png)"

# Esc ends the round; the end of round and the title follow, then Esc a time until it quits.
press Escape
for tries in $(seq 1 40); do
  press Escape
  poll 1 game_ended && break
done
wait_exit 30 && [ "$game_status" = 0 ] || fail "the game did not end cleanly (status ${game_status:-none})"
scheme_two=$(hex_of "$e2e_game/save.qdl" 2>/dev/null | cut -c33-40)
[ "$scheme_two" = 05000000 ] && ok "save.qdl keeps player two on CPU NORM (5)" ||
  fail "save.qdl holds player two's scheme as ${scheme_two:-nothing}, not 05000000"
e2e_end
