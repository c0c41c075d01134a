#!/usr/bin/env bash
# The command line of the real program: --help and --version answer on standard output, a
# wrong argument gets the usage on standard error and status 2 before any display is opened,
# no display at all gets one line and status 1 (naming DISPLAY and what went wrong: nothing
# listening there, after a short wait, or a server that refuses the game), and --fullscreen=16
# opens full screen at depth 16 without asking. Usage: e2e_command_line.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

game=$e2e_game/quindle
# run_cli <expected status> <stdout pattern> <stderr pattern> <args...>; without a display, so
# that anything that tried to open one would end differently. An empty pattern asks for an
# empty output.
run_cli() {
  local status=$1 out_pattern=$2 err_pattern=$3 got
  shift 3
  (cd "$e2e_game" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 ./quindle "$@" \
    >"$e2e_work/cli.out" 2>"$e2e_work/cli.err")
  got=$?
  local what="quindle $*"
  [ "$got" = "$status" ] || fail "$what: status $got, not $status ($(head -c 200 "$e2e_work/cli.err"))"
  if [ -z "$out_pattern" ]; then
    [ -s "$e2e_work/cli.out" ] && fail "$what: wrote to standard output: $(head -c 200 "$e2e_work/cli.out")"
  else
    grep -qE "$out_pattern" "$e2e_work/cli.out" || fail "$what: standard output lacks /$out_pattern/"
  fi
  if [ -z "$err_pattern" ]; then
    [ -s "$e2e_work/cli.err" ] && fail "$what: wrote to standard error: $(head -c 200 "$e2e_work/cli.err")"
  else
    grep -qE "$err_pattern" "$e2e_work/cli.err" || fail "$what: standard error lacks /$err_pattern/"
  fi
  [ "$got" = "$status" ] && ok "$what: status $status"
}
# Our own lines on standard error; the sound and display libraries may add theirs.
own_lines() { grep -cE '^(Quindle|\./quindle):' "$e2e_work/cli.err"; }

run_cli 0 '^Usage: .*--window' '' --help
run_cli 0 '^Quindle [0-9]+\.[0-9]+\.[0-9]+$' '' --version
run_cli 2 '' '^\./quindle: unknown argument --bogus' --bogus
grep -q '^Usage: ' "$e2e_work/cli.err" || fail "a wrong argument does not show the usage on standard error"
run_cli 2 '' 'colour depth' --fullscreen=24
# The online options are read strictly too (in a build with online battles).
if grep -q -- '--host' <(cd "$e2e_game" && ./quindle --help); then
  run_cli 2 '' 'port of --host' --host 0
  run_cli 2 '' 'port of --host' --host 65536
  run_cli 2 '' '^\./quindle: --join takes a host' --join bad_name
  run_cli 2 '' 'ticks of --delay' --delay 4
  run_cli 2 '' 'do not go together' --host --join 127.0.0.1
fi
run_cli 1 '' '^Quindle: .*no display'
[ "$(own_lines)" = 1 ] || fail "no display: $(own_lines) lines of the game's own, not 1"
run_cli 1 '' '^Quindle: .*no display' --window
[ "$(own_lines)" = 1 ] || fail "no display with --window: $(own_lines) lines of the game's own, not 1"

# DISPLAY naming a display where nothing listens: a short wait, said once, then the reason.
free_display=$(( 900 + RANDOM % 90 ))
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done
began=$(now)
(cd "$e2e_game" && DISPLAY=:$free_display timeout 20 ./quindle --window >"$e2e_work/cli.out" 2>"$e2e_work/cli.err")
got=$?
took=$(seconds_since "$began")
[ "$got" = 1 ] || fail "DISPLAY=:$free_display with nothing there: status $got, not 1"
grep -qx "Quindle: waiting for a display server at DISPLAY=:$free_display" "$e2e_work/cli.err" &&
  [ "$(grep -c '^Quindle: waiting' "$e2e_work/cli.err")" = 1 ] ||
  fail "DISPLAY=:$free_display: no single line saying that it waits: $(head -c 300 "$e2e_work/cli.err")"
grep -qE "^Quindle: .*no display: no server listens at DISPLAY=:$free_display\$" "$e2e_work/cli.err" &&
  ok "DISPLAY=:$free_display with nothing there: status 1 after $took s, and the reason" ||
  fail "DISPLAY=:$free_display: standard error lacks the reason: $(head -c 300 "$e2e_work/cli.err")"

# A server that refuses the game: its cookie is not the one the game's XAUTHORITY holds.
refusing=$((free_display + 1))
xauth -f "$e2e_work/server.auth" add ":$refusing" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
xauth -f "$e2e_work/wrong.auth" add ":$refusing" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
Xvfb ":$refusing" -auth "$e2e_work/server.auth" -screen 0 320x240x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
server_up() { [ -e "/tmp/.X11-unix/X$refusing" ]; }
if poll 20 server_up; then
  (cd "$e2e_game" && DISPLAY=:$refusing XAUTHORITY=$e2e_work/wrong.auth timeout 20 ./quindle --window \
    >"$e2e_work/cli.out" 2>"$e2e_work/cli.err")
  got=$?
  [ "$got" = 1 ] || fail "a refusing server: status $got, not 1"
  grep -qE "^Quindle: .*no display: the server at DISPLAY=:$refusing refused the connection \(.+\)\$" \
    "$e2e_work/cli.err" && ok "a refusing server: status 1 and $(grep -oE '\(.+\)$' "$e2e_work/cli.err" | tail -1)" ||
    fail "a refusing server: standard error lacks the reason: $(head -c 300 "$e2e_work/cli.err")"
  grep -q '^Quindle: waiting' "$e2e_work/cli.err" && fail "a refusing server was waited for"
else
  fail "the refusing X server did not come up"
fi
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null

# --fullscreen=16 opens the display at once, as Yes then No to the questions would.
start_16() {
  (cd "$e2e_game" && exec ./quindle --fullscreen=16 >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
  game_pid=$!
}
launch_until window 40 start_16 || { fail "--fullscreen=16 opened no window"; e2e_end; }
find_box && fail "a start-up question showed although --fullscreen=16 was given"
if [ "${win_w}x${win_h}" = "$e2e_screen" ] && [ "$win_x" = 0 ] && [ "$win_y" = 0 ]; then
  ok "--fullscreen=16: the window covers the $e2e_screen screen"
else
  fail "--fullscreen=16: the window is ${win_w}x${win_h}+$win_x+$win_y, not the whole screen"
fi
focus_game
pointer_hidden() { [ "$("$e2e_work/x_probe" pointer)" = hidden ]; }
poll 10 pointer_hidden && ok "--fullscreen=16: the pointer is hidden" || fail "--fullscreen=16: the pointer shows"
if wait_art 60 title "${title_picture[@]}" 16; then
  off_grid=$(colours_off_565 "$e2e_work/title.png")
  [ "${off_grid%% *}" = 0 ] && ok "--fullscreen=16: the title in 16-bit colour ($off_grid off the 5-6-5 grid)" ||
    fail "--fullscreen=16: not 16-bit colour: $off_grid colours off the 5-6-5 grid"
else
  fail "--fullscreen=16: the title never showed whole:$art_mismatch"
fi
press Escape
wait_exit 30 && [ "$game_status" = 0 ] && ok "--fullscreen=16: Esc quits with 0" ||
  fail "--fullscreen=16: ended with ${game_status:-nothing}"
e2e_end
