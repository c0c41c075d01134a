#!/usr/bin/env bash
# Frame pacing of the real game on its title screen, seen from outside: bench/present_times.c,
# loaded with LD_PRELOAD, notes when every SDL_RenderPresent returns; the last 30 s before the
# game quits give the mean interval and the 99th percentile of the intervals' deviation from
# 1000/60 ms (goal: mean within 0.1 % of 16.667 ms, p99 within 1.5 ms). BENCH_SECONDS changes the
# 30 s. Usage: bench/binary_pacing.sh <build-folder> [<source-folder>]
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
source "$source_dir/tests/scripts/e2e_common.bash"
e2e_begin "$1" "$source_dir"
seconds=${BENCH_SECONDS:-30}

present_times=$e2e_build/bench/helpers/present_times.so
[ -f "$present_times" ] || { fail "$present_times is not built"; e2e_end; }

start_timed() {  # the game alone, not the tools of the test, times its presents
  export LD_PRELOAD=$present_times
  start_game
  unset LD_PRELOAD
}

measure() {  # measure <set-up>
  export QUINDLE_PRESENT_TIMES=$e2e_work/presents.txt
  to_the_title start_timed || return
  sleep $((seconds + 2))
  press Escape  # quits: the closing fade is paced like the title, then the program ends
  wait_exit 30 || { fail "the game did not quit"; return; }
  echo "-- $1"
  tail -n $((seconds * 60 + 1)) "$e2e_work/presents.txt" | awk -v s="$seconds" '
    NR > 1 { d = ($1 - last) / 1e6; n++; sum += d; dev[n] = (d > 1000 / 60 ? d - 1000 / 60 : 1000 / 60 - d)
             if (d > 25) late++ }
    { last = $1 }
    END {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (dev[j] < dev[i]) { t = dev[i]; dev[i] = dev[j]; dev[j] = t }
      mean = sum / n
      printf "frame pacing over the last %d s of the title screen: %d intervals, mean %.4f ms (%.3f %% from 16.667), p99 deviation %.3f ms, largest %.3f ms, %d longer than 25 ms (goal: mean within 0.1 %%, p99 within 1.5 ms)\n",
        s, n, mean, 100 * (mean - 1000 / 60) / (1000 / 60), dev[int(n * 0.99)], dev[n], late }'
}

measure "a window under Xvfb, software renderer"
e2e_end
