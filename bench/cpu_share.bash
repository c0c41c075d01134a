# The share of a core a process uses, for the benchmarks of the real game. Sourced after
# e2e_begin, with $seconds set; never run on its own.

# The CPU time in nanoseconds: the yardstick at 20 Hz uses only a few clock ticks a minute, so
# one tick more or less would move its ratio by several per cent.
process_cpu=$e2e_build/bench/helpers/process_cpu
[ -x "$process_cpu" ] || { echo "FAIL $process_cpu is not built"; exit 1; }

# cpu_share <pid>: the share of one core the process uses over the next $seconds seconds, by
# the wall clock between the two readings.
cpu_share() {
  local before after start
  start=$(now)
  before=$("$process_cpu" "$1")
  sleep "$seconds"
  after=$("$process_cpu" "$1")
  awk -v u=$((after - before)) -v s="$(seconds_since "$start")" 'BEGIN { printf "%.5f", u / 1e9 / s }'
}
