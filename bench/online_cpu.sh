#!/usr/bin/env bash
# CPU use of an online battle against a local one, in the real game under Xvfb, each in a 1 x
# window with SDL's software renderer. The host and the guest play on this machine's loopback,
# each on an X server of its own, measured together over BENCH_SECONDS (10 unless set) from the
# start of their round. The yardstick runs the same way: two local two-player battles at once,
# each on an X server of its own, measured together, before the online pair and after it. Two
# games drawing side by side share the memory and the caches, and each costs more than a game
# alone would; a lone local battle is measured as well, for information.
# Goal: either online side at most 1.15 times the local battles beside each other.
# Usage: bench/online_cpu.sh <build-folder> [<source>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
this_script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_begin "$1" "$source_dir"
seconds=${BENCH_SECONDS:-10}
source "$source_dir/bench/cpu_share.bash"

# local_battle <variable>: a local battle's share of a core from its first seconds, on this
# run's own X server; with ONLINE_CPU_FROM (seconds since the epoch) set, measured from then.
local_battle() {
  to_the_title start_game || return 1
  main_menu 1  # TWO PLAYER BATTLE
  sleep 4      # past the menu's fade and the round's fade-in
  while [ -n "${ONLINE_CPU_FROM:-}" ] && [ "$(date +%s)" -lt "$ONLINE_CPU_FROM" ]; do sleep 0.1; done
  local share
  share=$(cpu_share "$game_pid")
  game_running || { fail "the local battle ended during the measurement"; return 1; }
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  eval "$1=$share"
}

# Run by the pair below: one local battle on an X server of its own, its share on stdout.
if [ -n "${ONLINE_CPU_FROM:-}" ]; then
  local_battle measured && echo "share $measured"
  e2e_end
fi

# local_pair <variable a> <variable b>: two local battles at once, this run's and one beside it
# in a run of its own (on an X server of its own), measured over the same seconds.
local_pair() {
  local from=$(($(date +%s) + 40)) beside
  ONLINE_CPU_FROM=$from env -u E2E_INSIDE_DISPLAY bash "$this_script" "$e2e_build" "$source_dir" >"$e2e_work/beside.out" 2>&1 &
  beside=$!
  ONLINE_CPU_FROM=$from local_battle "$1" || { wait "$beside"; return 1; }
  wait "$beside"
  local share
  share=$(awk '/^share / { print $2 }' "$e2e_work/beside.out")
  [ -n "$share" ] || { fail "the battle beside did not measure: $(tail -3 "$e2e_work/beside.out")"; return 1; }
  eval "$2=$share"
}

source "$source_dir/tests/scripts/e2e_online.bash"
alone=0 a1=0 b1=0 a2=0 b2=0 host=0 guest=0
local_battle alone || e2e_end
local_pair a1 b1 || e2e_end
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
local_pair a2 b2 || e2e_end

awk -v h="$host" -v g="$guest" -v one="$alone" -v a1="$a1" -v b1="$b1" -v a2="$a2" -v b2="$b2" \
  -v s="$seconds" 'BEGIN {
  l = (a1 + b1 + a2 + b2) / 4
  printf "CPU over %d s of a battle: two local battles at once %.2f %% and %.2f %%, then %.2f %% and %.2f %% of a core; online host %.2f %%, guest %.2f %%\n",
    s, 100 * a1, 100 * b1, 100 * a2, 100 * b2, 100 * h, 100 * g
  printf "for information: a local battle alone %.2f %% (online host / it %.2f, guest %.2f)\n",
    100 * one, (one > 0 ? h / one : 0), (one > 0 ? g / one : 0)
  printf "online battle / local battles side by side: host %.2f, guest %.2f (goal: at most 1.15)\n",
    (l > 0 ? h / l : 0), (l > 0 ? g / l : 0) }'
e2e_end
