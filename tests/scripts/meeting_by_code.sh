#!/usr/bin/env bash
# Two headless peers meet by a room code through scripts/meeting-server on this machine's
# loopback: the host prints its code, the guest joins by it, and they play three bot rounds
# that agree; the same with both forced to the relay, so the TURN path and its credentials are
# tried in every run. Then the failures a player can meet: a relay whose secret the XMPP server
# does not share (its credentials refused), a code nobody hosts, a certificate not trusted.
# Usage: meeting_by_code.sh <build-folder> <source-folder>
set -u
build=$1
source=$2
trace=$build/quindle-trace
if ! "$build/game/quindle" --help 2>/dev/null | grep -q -- '--host'; then
  echo "skipped: this build has no online battles"
  exit 0
fi
work=$(mktemp -d)
# The two servers run as their own users when this runs as root: they must reach their folder.
chmod 0755 "$work"
export MEETING_SERVER_DIR=$work/server
# Ports of this run's own, so two runs on one machine do not meet each other's server.
base=$((20000 + (RANDOM % 400) * 100))
export MEETING_PORT=$base MEETING_TURN_PORT=$((base + 1))
export MEETING_RELAY_PORTS=$((base + 10))-$((base + 99))
server=$source/scripts/meeting-server
cleanup() {
  [ -n "${host_pid:-}" ] && kill -KILL "$host_pid" 2>/dev/null
  "$server" stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
check() {  # check <what> <test...>
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=1; fi
}
start_server() {  # start_server [--wrong-secret]
  "$server" stop >/dev/null 2>&1
  if ! "$server" start "$@" >"$work/server.out" 2>&1; then
    cat "$work/server.out"
    echo "FAIL the meeting server starts"
    exit 1
  fi
}

meeting=(--meeting-server "localhost:$MEETING_PORT" --meeting-ca "$MEETING_SERVER_DIR/ca.pem")
# play <name> <extra options...>: a host and a guest meet by code and play three rounds.
play() {
  local name=$1
  shift
  rm -f "$work/$name.host" "$work/$name.host.err"
  timeout 120 "$trace" --host "${meeting[@]}" "$@" --verbose --rounds 3 --seed 11 --speed 8 \
    --ticks 600 >"$work/$name.host" 2>"$work/$name.host.err" &
  host_pid=$!
  local code="" n
  for n in $(seq 100); do
    code=$(sed -n 's/^room code //p' "$work/$name.host" 2>/dev/null)
    [ -n "$code" ] && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.1
  done
  # The guest types it in lower case: codes are taken in either case.
  timeout 120 "$trace" --join "${code,,}" "${meeting[@]}" "$@" --verbose --rounds 3 --speed 8 \
    --ticks 600 >"$work/$name.guest" 2>"$work/$name.guest.err"
  guest_status=$?
  wait "$host_pid"
  host_status=$?
  host_pid=
  grep -v '^room code ' "$work/$name.host" >"$work/$name.host.rounds"
}
strip() { sed 's/ rollbacks [0-9]*$//' "$1"; }
rounds_agree() {  # rounds_agree <name>
  [ "$(grep -c '^round [0-9]* outcome [0-9]* ticks [0-9]* checksum [0-9]*' "$work/$1.host.rounds")" = 3 ] &&
    cmp -s <(strip "$work/$1.host.rounds") <(strip "$work/$1.guest")
}
show() {  # show <name>
  echo "--- $1: host"; cat "$work/$1.host" "$work/$1.host.err"
  echo "--- $1: guest"; cat "$work/$1.guest" "$work/$1.guest.err"
}

start_server
play direct
check "direct: the host shows a code of six characters" \
  grep -Eq '^room code [23456789BCDFGHJKMNPQRSTVWXZ]{6}$' "$work/direct.host"
check "direct: both exit 0 ($host_status, $guest_status)" test "$host_status$guest_status" = 00
check "direct: three rounds, the same on both sides" rounds_agree direct
check "direct: the path is not relayed" bash -c "! grep -q relayed '$work/direct.guest.err'"
[ "$failed" = 0 ] || show direct

play relay --force-relay
check "relay: both exit 0 ($host_status, $guest_status)" test "$host_status$guest_status" = 00
check "relay: three rounds, the same on both sides" rounds_agree relay
check "relay: the path is relayed" grep -q 'path relay .* to relay .*(relayed)' "$work/relay.guest.err"
[ "$failed" = 0 ] || show relay

# Two guests come with the code at once: the room takes one, the other is told so.
timeout 60 "$trace" --host "${meeting[@]}" --rounds 1 --seed 5 --speed 8 --ticks 120 \
  >"$work/third.host" 2>&1 &
host_pid=$!
code=""
for n in $(seq 100); do
  code=$(sed -n 's/^room code //p' "$work/third.host" 2>/dev/null)
  [ -n "$code" ] && break
  sleep 0.1
done
for g in 1 2; do
  timeout 60 "$trace" --join "$code" "${meeting[@]}" --rounds 1 --speed 8 --ticks 120 \
    >"$work/third.$g" 2>&1 &
  eval "guest${g}_pid=\$!"
done
wait "$guest1_pid"; status1=$?
wait "$guest2_pid"; status2=$?
wait "$host_pid"
host_pid=
check "two guests at once: one plays, the other does not ($status1, $status2)" \
  test "$(printf '%s\n' "$status1" "$status2" | sort | tr -d '\n')" = 01
check "two guests at once: the other is told a game is already running" \
  grep -q 'a game is already running' "$work/third.$([ "$status1" = 0 ] && echo 2 || echo 1)"

# A code nobody hosts: the guest's join made a room, which it leaves at once.
timeout 30 "$trace" --join BCDFGH "${meeting[@]}" --rounds 1 >/dev/null 2>"$work/nocode.err"
check "a code nobody hosts ends in: no game with that code" grep -q 'no game with that code' "$work/nocode.err"
# Without the test's authority the self-signed certificate does not check.
timeout 30 "$trace" --join BCDFGH --meeting-server "localhost:$MEETING_PORT" --rounds 1 \
  >/dev/null 2>"$work/certificate.err"
check "a certificate not trusted is refused" grep -q 'certificate not valid' "$work/certificate.err"
# Nothing listens on the port after the relay's range.
timeout 30 "$trace" --join BCDFGH --meeting-server "localhost:$((base + 100))" --rounds 1 \
  >/dev/null 2>"$work/noserver.err"
check "no server at the address ends in: no meeting server" grep -q 'no meeting server' "$work/noserver.err"

# The relay's credentials are made from a secret coturn does not share: refused.
start_server --wrong-secret
play secret --force-relay
check "wrong secret: the host exits 1 ($host_status)" test "$host_status" = 1
check "wrong secret: the guest does not meet ($guest_status)" test "$guest_status" != 0
check "wrong secret: no way through the networks" grep -q 'no way through the networks' "$work/secret.host.err"
[ "$failed" = 0 ] || { show secret; cat "$work/nocode.err" "$work/certificate.err" "$work/noserver.err"; }
exit "$failed"
