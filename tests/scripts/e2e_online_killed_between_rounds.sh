#!/usr/bin/env bash
# A guest killed at the rematch question: the host, still showing the round's result, shows
# "CONNECTION LOST" within a second and a half, counts its five seconds, and ends on "THE
# CONNECTION WAS LOST"; a key takes it to its title, which it quits with status 0.
# Usage: e2e_online_killed_between_rounds.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"
source "$(dirname "$0")/e2e_online.bash"

meet_pair
poll 40 in_round host && ok "a round starts" || fail "no round"

# Nobody throws: the round ends by itself and both are asked the question.
question="SPACE FOR A REMATCH. ESC TO LEAVE"
expect_line 60 host 440 "$question"
expect_line 10 guest 440 "$question"

killed_at=$(date +%s%N)
kill -KILL "$pid_guest"
wait "$pid_guest" 2>/dev/null
pid_guest=
if poll 5 shows host "CONNECTION LOST"; then
  seen_ms=$((($(date +%s%N) - killed_at) / 1000000))
  keep_shot host "connection lost"
  # The screenshot that saw it took its own time: the figure is an upper bound.
  [ "$seen_ms" -le 1500 ] && ok "the host shows CONNECTION LOST ${seen_ms} ms after the kill" ||
    fail "the host showed CONNECTION LOST only ${seen_ms} ms after the kill"
else
  fail "the host never showed CONNECTION LOST (its line at 334 starts at $(line_start host 334))"
fi
shows_at host 440 "$question" && ok "the host still shows the question meanwhile" ||
  fail "the host left the question (its line at 440 starts at $(line_start host 440))"
expect_text 10 host "THE CONNECTION WAS LOST"
ended_ms=$((($(date +%s%N) - killed_at) / 1000000))
[ "$ended_ms" -ge 5500 ] && ok "the ending came after the five seconds' grace (${ended_ms} ms)" ||
  fail "the ending came too early, ${ended_ms} ms after the kill"
sleep 1
key_to host space  # any key goes on to the title
sleep 2
quits_with_zero host

e2e_end
