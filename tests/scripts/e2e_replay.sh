#!/usr/bin/env bash
# quindle --replay: a bad file is refused in one line with status 1 before any display opens;
# a good one opens a window without a question, shows the round at its own speed and ends by
# itself with status 0, and Esc ends a long one with status 0.
# Usage: e2e_replay.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

# Replays of bot rounds, the first byte (the fuzz target's) dropped.
"$e2e_build/tests/make_replay_seeds" "$e2e_work" >/dev/null || { fail "cannot write replays"; e2e_end; }
tail -c +2 "$e2e_work/bots-2" >"$e2e_work/short.qrp"  # 60 ticks: 3 s, then 2 s of its end
tail -c +2 "$e2e_work/bots-4" >"$e2e_work/long.qrp"   # about 100 s
head -c 100 "$e2e_work/long.qrp" >"$e2e_work/cut.qrp"

# Without a display: anything that tried to open one would end differently.
(cd "$e2e_game" && env -u DISPLAY timeout 20 ./quindle --replay "$e2e_work/cut.qrp" \
  >"$e2e_work/cli.out" 2>"$e2e_work/cli.err")
status=$?
[ "$status" = 1 ] && ok "a cut replay: status 1" || fail "a cut replay: status $status, not 1"
own=$(grep -cE '^Quindle:' "$e2e_work/cli.err")
[ "$own" = 1 ] && grep -q 'cut short' "$e2e_work/cli.err" && [ "$(wc -l <"$e2e_work/cli.err")" = 1 ] &&
  ok "a cut replay: one line, $(cat "$e2e_work/cli.err")" ||
  fail "a cut replay: standard error is not one line saying so: $(head -c 300 "$e2e_work/cli.err")"

start_replay() {
  (cd "$e2e_game" && exec ./quindle --replay "$1" >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
  game_pid=$!
}

started=$(now)
start_replay "$e2e_work/short.qrp"
wait_window 60 || { fail "the short replay opened no window"; e2e_end; }
find_box && fail "a start-up question showed for a replay"
if wait_exit 60; then
  took=$(seconds_since "$started")
  [ "$game_status" = 0 ] && ok "the short replay ended by itself with status 0 after ${took} s" ||
    fail "the short replay ended with status $game_status"
  awk -v t="$took" 'BEGIN { exit !(t >= 4.5) }' || fail "the short replay took ${took} s, less than its 5 s"
else
  fail "the short replay did not end"
  kill "$game_pid" 2>/dev/null
fi

start_replay "$e2e_work/long.qrp"
wait_window 60 || { fail "the long replay opened no window"; e2e_end; }
sleep 2
focus_game
shot replay
colours=$(convert "$e2e_work/replay.png" -format %k info:)
[ "${colours:-0}" -gt 20 ] && ok "the replay shows a round ($colours colours)" ||
  fail "the replay's window shows $colours colours"
ended=no
for try in 1 2 3; do
  xdotool key Escape
  if wait_exit 10; then ended=yes; break; fi
done
if [ "$ended" = yes ]; then
  [ "$game_status" = 0 ] && ok "Esc ended the long replay with status 0" ||
    fail "Esc ended the long replay with status $game_status"
else
  fail "Esc did not end the long replay"
  kill "$game_pid" 2>/dev/null
fi
e2e_end
