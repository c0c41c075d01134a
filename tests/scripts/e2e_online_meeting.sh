#!/usr/bin/env bash
# An online battle between real programs on this machine's loopback, each game on an X server of
# its own: a host (--host) and a guest (--join 127.0.0.1:PORT) meet and play a round, both
# throwing. A third game that joins meanwhile is told "A GAME IS ALREADY RUNNING" while the two
# play on. The guest stopped for a moment holds the host's round under "CONNECTION LOST", and
# the round goes on once it is back. The round ends (nobody throws: the energy runs out), both
# ask for a rematch and a 3 2 1 count starts the next round; Esc on the guest then shows the
# host "YOUR OPPONENT LEFT", and every program quits from its title with status 0. Both kept
# both rounds' replays and each pair gives the same trace. The guest keeps the address it
# joined.
# Usage: e2e_online_meeting.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"
source "$(dirname "$0")/e2e_online.bash"

meet_pair
poll 40 in_round guest && ok "the guest plays a round, its round trip in the corner" ||
  fail "the guest shows no round"
keep_shot guest round
poll 10 in_round host && ok "the host plays the round" || fail "the host shows no round"

# Both throw (Space throws with the first player's keys); each throw brings a bag of full
# energy, so the round runs on while they do.
throw_both() {
  key_to host space
  key_to guest space
}
for i in 1 2 3; do throw_both; done
in_round host && in_round guest && ok "both are still in the round after throwing" ||
  fail "the round ended while both threw"

# A third game joins while the two play on.
new_server || { fail "no third X server"; e2e_end; }
start_player third "$new_display" --join "localhost:$port"
third_refused() {
  throw_both
  shows third "A GAME IS ALREADY RUNNING"
}
if poll 60 third_refused; then
  ok "the third game is told \"A GAME IS ALREADY RUNNING\""
  keep_shot third refused
else
  fail "the third game was not refused (its line at 334 starts at $(line_start third 334))"
fi
throw_both
in_round host && in_round guest && ok "host and guest play on meanwhile" ||
  fail "the round did not go on beside the third game"
keep_shot host beside-third

# The guest falls silent for a moment (stopped, as a machine that hangs): the host holds the
# round under CONNECTION LOST; back within the five seconds, the round goes on.
throw_both
kill -STOP "$pid_guest"
stopped_at=$SECONDS
expect_text 4 host "CONNECTION LOST"
while [ $((SECONDS - stopped_at)) -lt 3 ]; do sleep 0.2; done
kill -CONT "$pid_guest"
round_goes_on() {
  throw_both
  in_round host && ! shows host "CONNECTION LOST" && in_round guest
}
poll 15 round_goes_on && ok "the round goes on once the guest is back" ||
  fail "the round did not go on after the guest came back"
keep_shot host back

# Nobody throws: each handler's energy runs out and the round ends. Both see the question.
question="SPACE FOR A REMATCH. ESC TO LEAVE"
expect_line 40 host 440 "$question"
expect_line 10 guest 440 "$question"
shows_at host 200 "YOU 0 THEM 0" && ok "the host shows the meeting's tally" ||
  fail "no tally on the host (its line at 200 starts at $(line_start host 200))"
key_to host space
expect_line 10 host 440 "WAITING FOR YOUR OPPONENT"
expect_line 10 guest 420 "YOUR OPPONENT WANTS A REMATCH"
key_to guest space
# 3 2 1, then the new round on both. The count is drawn large in the middle, its top rows from logical height 212: the leftmost
# white of a 3 or a 2 there is at 300, of a 1 at 308.
big_count() {
  local x
  x=$(line_start "$1" 212)
  [ "$x" = 300 ] || [ "$x" = 308 ]
}
counting() { big_count host || big_count guest; }
poll 10 counting && ok "a count starts the rematch" || fail "no count before the rematch"
keep_shot host count
keep_shot guest count
poll 20 in_round host && ok "the host plays the rematch" || fail "no rematch on the host"
poll 10 in_round guest && ok "the guest plays the rematch" || fail "no rematch on the guest"
keep_shot guest rematch

key_to guest Escape
expect_text 20 host "YOUR OPPONENT LEFT"
sleep 2
key_to host space  # any key goes on to the title

# Back on the titles, every program quits as ever.
sleep 3
for name in guest host third; do quits_with_zero "$name"; done

# Both kept both rounds' replays; each round's two give the same trace.
trace=$e2e_build/quindle-trace
mapfile -t host_replays < <(ls "$e2e_work"/home-host/.local/share/quindle/replays/*.qrp 2>/dev/null | sort)
mapfile -t guest_replays < <(ls "$e2e_work"/home-guest/.local/share/quindle/replays/*.qrp 2>/dev/null | sort)
if [ ${#host_replays[@]} = 2 ] && [ ${#guest_replays[@]} = 2 ]; then
  # Each name says the side its game played, which the list of replays tells the result by.
  sides=$(for f in "${host_replays[@]}" "${guest_replays[@]}"; do basename "$f"; done | grep -oE -- '-[a-z]+\.qrp$' | tr '\n' ' ')
  [ "$sides" = "-host.qrp -host.qrp -guest.qrp -guest.qrp " ] && ok "each game's replays name its side" ||
    fail "the replays' names end in: $sides"
  for i in 0 1; do
    "$trace" --replay "${host_replays[$i]}" >"$e2e_work/host-$i.trace" 2>&1
    "$trace" --replay "${guest_replays[$i]}" >"$e2e_work/guest-$i.trace" 2>&1
    if [ -s "$e2e_work/host-$i.trace" ] && cmp -s "$e2e_work/host-$i.trace" "$e2e_work/guest-$i.trace"; then
      ok "round $((i + 1)): both replays give the same trace ($(wc -l <"$e2e_work/host-$i.trace") lines)"
    else
      fail "round $((i + 1)): the two replays' traces differ"
    fi
  done
else
  fail "not two replays a side (host ${#host_replays[@]}, guest ${#guest_replays[@]})"
fi

kept=$e2e_work/home-guest/.local/state/quindle/last-address
[ "$(cat "$kept" 2>/dev/null)" = "127.0.0.1:$port" ] && ok "the guest keeps the address it joined" ||
  fail "the last address kept is '$(cat "$kept" 2>/dev/null)'"
[ ! -e "$e2e_work/home-host/.local/state/quindle/last-address" ] && ok "the host keeps no address" ||
  fail "the host wrote a last address"

e2e_end
