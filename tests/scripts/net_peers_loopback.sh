#!/usr/bin/env bash
# Two headless peers (quindle-trace --host and --join) play ten bot rounds over the real link
# on this machine's loopback, at eight times the speed and at most 600 ticks a round: both exit
# 0 and print the same lines but for their own rollbacks. A port in use is tried again on
# another, three tries in all.
# Usage: net_peers_loopback.sh <build-folder> <source-folder>
set -u
trace=$1/quindle-trace
# A build without online battles has no link: its game offers no --host.
if ! "$1/game/quindle" --help 2>/dev/null | grep -q -- '--host'; then
  echo "skipped: this build has no online battles"
  exit 0
fi
work=$(mktemp -d)
trap 'kill -KILL ${host_pid:-} 2>/dev/null; rm -rf "$work"' EXIT

for try in 1 2 3; do
  port=$((40000 + RANDOM % 20000))
  timeout 300 "$trace" --host "$port" --rounds 10 --seed 7 --speed 8 --ticks 600 \
    >"$work/host" 2>"$work/host.err" &
  host_pid=$!
  sleep 0.5
  timeout 300 "$trace" --join "127.0.0.1:$port" --rounds 10 --speed 8 --ticks 600 \
    >"$work/guest" 2>"$work/guest.err"
  guest_status=$?
  wait "$host_pid"
  host_status=$?
  host_pid=
  # Only a host that never met its guest (its port taken by another program) is tried again.
  grep -q "did not meet" "$work/host.err" || break
  echo "port $port in use (try $try)"
done

failed=0
check() {  # check <what> <test...>
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=1; fi
}
strip() { sed 's/ rollbacks [0-9]*$//' "$1"; }
check "the host exits 0 (it exited $host_status)" test "$host_status" = 0
check "the guest exits 0 (it exited $guest_status)" test "$guest_status" = 0
check "the host prints ten rounds" test "$(grep -c '^round [0-9]* outcome [0-9]* ticks [0-9]* checksum [0-9]* rollbacks [0-9]*$' "$work/host")" = 10
check "both print the same lines but for rollbacks" cmp -s <(strip "$work/host") <(strip "$work/guest")
if [ "$failed" != 0 ]; then
  echo "--- host"; cat "$work/host" "$work/host.err"
  echo "--- guest"; cat "$work/guest" "$work/guest.err"
fi
exit "$failed"
