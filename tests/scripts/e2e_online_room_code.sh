#!/usr/bin/env bash
# Meeting by a room code between real programs, each game on an X server of its own, through a
# meeting server of the test's own on loopback (scripts/meeting-server): the host shows
# "ROOM CODE" and its code, the guest types the code into JOIN A GAME's entry, and both play a
# round. Esc on the guest shows the host "YOUR OPPONENT LEFT"; both quit with status 0.
# Usage: e2e_online_room_code.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"
source "$(dirname "$0")/e2e_online.bash"

# The servers run as users of their own when this runs as root: their folder is open to them.
meeting_dir=$(mktemp -d)
chmod 0755 "$meeting_dir"
export MEETING_SERVER_DIR=$meeting_dir/server
base=$((20000 + (RANDOM % 400) * 100))
export MEETING_PORT=$base MEETING_TURN_PORT=$((base + 1))
export MEETING_RELAY_PORTS=$((base + 10))-$((base + 99))
meeting_server=$e2e_source/scripts/meeting-server
stop_all() {
  stop_servers
  "$meeting_server" stop >/dev/null 2>&1
  rm -rf "$meeting_dir"
}
trap stop_all EXIT
"$meeting_server" start >/dev/null || { fail "the meeting server does not start"; e2e_end; }
meeting=(--meeting-server "localhost:$MEETING_PORT" --meeting-ca "$MEETING_SERVER_DIR/ca.pem")

new_server || { fail "no second X server"; e2e_end; }
guest_display=$new_display
start_player host "$DISPLAY" "${meeting[@]}" --verbose --host
# The logo splash takes 8.5 s before the waiting screen shows; --verbose names the code.
code_named() { grep -q '^Quindle: room code ' "$e2e_work/host.err"; }
poll 40 code_named && ok "the host names its room code" || fail "the host named no room code"
code=$(sed -n 's/^Quindle: room code //p' "$e2e_work/host.err" | head -n 1)
expect_text 10 host "ROOM CODE $code"

# The guest types the code, in lower case, into the entry of JOIN A GAME.
start_player guest "$guest_display" "${meeting[@]}" --join
entry_shown() { [ "$(line_start guest 334)" != none ]; }
poll 40 entry_shown && ok "the guest shows the address entry" || fail "the guest shows no entry"
typed=${code,,}
for ((i = 0; i < ${#typed}; i++)); do key_to guest "${typed:i:1}"; done
key_to guest Return
poll 40 in_round guest && ok "the guest plays a round, met by the code" ||
  fail "the guest shows no round"
keep_shot guest round
poll 10 in_round host && ok "the host plays the round" || fail "the host shows no round"

key_to guest Escape
expect_text 20 host "YOUR OPPONENT LEFT"
sleep 2
key_to host space
sleep 3
for name in guest host; do quits_with_zero "$name"; done
e2e_end
