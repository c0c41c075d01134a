#!/usr/bin/env bash
# CPU use of an online battle against a local one, in the real game under Xvfb, each in a 1 x
# window with SDL's software renderer: a host and a guest on this machine's loopback, each on
# an X server of its own, measured over BENCH_SECONDS (10 unless set) from the start of their
# round, beside a local two-player battle measured the same way before them and after them
# (goal: either online side at most 1.15 times the local battle).
# Usage: bench/online_cpu.sh <build-folder> [<source>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_begin "$1" "$source_dir"
source "$source_dir/tests/scripts/e2e_online.bash"
seconds=${BENCH_SECONDS:-10}
source "$source_dir/bench/cpu_share.bash"

# local_battle <variable>: a local battle's share of a core from its first seconds, on the
# test's own X server.
local_battle() {
  to_the_title start_game || return 1
  main_menu 1  # TWO PLAYER BATTLE
  sleep 4      # past the menu's fade and the round's fade-in
  local share
  share=$(cpu_share "$game_pid")
  game_running || { fail "the local battle ended during the measurement"; return 1; }
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  eval "$1=$share"
}

first=0 second=0 host=0 guest=0
local_battle first || e2e_end
new_server || { fail "no X server for the host"; e2e_end; }
host_display=$new_display
new_server || { fail "no X server for the guest"; e2e_end; }
start_player host "$host_display" --host "$port"
start_player guest "$new_display" --join "127.0.0.1:$port"
poll 60 in_round guest && poll 10 in_round host || { fail "host and guest reached no round"; e2e_end; }
sleep 2  # past the round's fade-in
cpu_share "$pid_guest" >"$e2e_work/guest.share" &
host=$(cpu_share "$pid_host")
wait $!
guest=$(cat "$e2e_work/guest.share")
in_round host && in_round guest || fail "the online round ended during the measurement"
kill -KILL "$pid_host" "$pid_guest" 2>/dev/null
local_battle second || e2e_end

awk -v h="$host" -v g="$guest" -v a="$first" -v b="$second" -v s="$seconds" 'BEGIN {
  l = (a + b) / 2
  printf "CPU over %d s of a battle: local %.2f %% and %.2f %% of a core, online host %.2f %%, guest %.2f %%\n",
    s, 100 * a, 100 * b, 100 * h, 100 * g
  printf "online battle / local battle: host %.2f, guest %.2f (goal: at most 1.15)\n",
    (l > 0 ? h / l : 0), (l > 0 ? g / l : 0) }'
e2e_end
