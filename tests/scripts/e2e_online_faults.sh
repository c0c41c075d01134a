#!/usr/bin/env bash
# Online battles between real programs that go wrong: a guest of another version is refused,
# both games name the other's version and the host goes on waiting for a player; a guest killed in the middle of a round leaves the host
# on "CONNECTION LOST", which goes back to its title by itself. The host quits from its title
# with status 0 each time, and so does the guest of another version.
# The other version is this game started with QUINDLE_TEST_ANNOUNCED_VERSION, which only a
# build with the tests reads: it announces that version and another protocol.
# Usage: e2e_online_faults.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"
source "$(dirname "$0")/e2e_online.bash"

new_server || { fail "no second X server"; e2e_end; }
guest_display=$new_display

# A guest of another version.
ours=$(cd "$e2e_game" && ./quindle --version | awk '{ print $2 }')
other=12.34.5
start_player host "$DISPLAY" --host "$port"
expect_text 40 host "WAITING FOR A PLAYER ON PORT $port"
QUINDLE_TEST_ANNOUNCED_VERSION=$other start_player guest "$guest_display" --join "127.0.0.1:$port"
# Both show it for ten seconds, from about the same moment: both are looked at in turn. The two
# texts differ in length, so each side is seen to name the other's version, not its own.
guest_named=0 host_named=0
both_named() {
  [ $guest_named = 1 ] || { shows guest "THE OTHER PLAYER HAS VERSION $ours" && guest_named=1 && keep_shot guest named; }
  [ $host_named = 1 ] || { shows host "THE OTHER PLAYER HAS VERSION $other" && host_named=1 && keep_shot host named; }
  [ $guest_named = 1 ] && [ $host_named = 1 ]
}
poll 40 both_named
[ $guest_named = 1 ] && ok "the guest shows \"THE OTHER PLAYER HAS VERSION $ours\"" ||
  fail "the guest never named the host's version (its line at 334 starts at $(line_start guest 334))"
[ $host_named = 1 ] && ok "the host shows \"THE OTHER PLAYER HAS VERSION $other\"" ||
  fail "the host never named the guest's version (its line at 334 starts at $(line_start host 334))"
shows_at host 346 "WAITING FOR A PLAYER ON PORT $port" && ok "the host goes on waiting for a player" ||
  fail "the host stopped waiting (its line at 346 starts at $(line_start host 346))"
for name in guest host; do quits_with_zero "$name"; done

# A guest that vanishes in the middle of a round.
port=$((40000 + RANDOM % 20000))
start_player host "$display_host" --host "$port"
expect_text 40 host "WAITING FOR A PLAYER ON PORT $port"
start_player guest "$display_guest" --join "127.0.0.1:$port"
poll 40 in_round host && ok "a round starts" || fail "no round"
kill -KILL "$pid_guest"
wait "$pid_guest" 2>/dev/null
pid_guest=
expect_text 10 host "CONNECTION LOST"
# Five seconds of the count, then the title by itself.
if poll 15 eval "! shows host 'CONNECTION LOST' && ! in_round host"; then
  ok "the host gives the round up and goes back to its title"
else
  fail "the host stays on the lost round"
fi
sleep 3
quits_with_zero host

e2e_end
