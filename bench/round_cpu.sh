#!/usr/bin/env bash
# CPU use of the real game over 20 seconds of a running round, in a window under Xvfb with
# SDL's software renderer (goal: at most 5 % of one core), for a single-player round and a
# battle. Usage: bash bench/round_cpu.sh <build-folder> [<source-folder>]
set -euo pipefail

seconds=${ROUND_CPU_SECONDS:-20}

if [ "${1:-}" = "--inside-display" ]; then
  game_dir=$2
  down_presses=$3
  label=$4

  # The start-up question is a message box centred on the screen; "No" (a window) is the
  # middle one of its three buttons, near its foot.
  click_no() {
    local line geometry w h x y
    for _ in $(seq 50); do
      line=$(xwininfo -root -tree 2>/dev/null | grep '"Quindle"' | head -n 1 || true)
      if [ -n "$line" ]; then
        geometry=$(grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' <<<"$line" | head -n 1)
        w=${geometry%%x*}; geometry=${geometry#*x}
        h=${geometry%%+*}; geometry=${geometry#*+}
        x=${geometry%%+*}; y=${geometry#*+}
        xdotool mousemove $((x + w / 2)) $((y + h - 26)) click 1
        return 0
      fi
      sleep 0.2
    done
    return 1
  }

  cd "$game_dir"
  SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ./quindle >game.log 2>&1 &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  if ! click_no; then
    echo "the start-up question did not show: $(cat game.log)"
    exit 1
  fi
  sleep 1.5
  if ! kill -0 $pid 2>/dev/null; then
    echo "the game ended at start-up: $(cat game.log)"
    exit 1
  fi
  # Keys go to the window under the pointer (there is no window manager).
  xdotool mousemove 512 384
  sleep 4
  xdotool key space  # the logo shows: skip the rest of the splash
  sleep 2.5          # the black second, then the title
  xdotool key space  # main menu
  sleep 0.5
  for ((i = 0; i < down_presses; i++)); do xdotool key Down; sleep 0.3; done
  xdotool key space  # the round starts
  sleep 2.5          # past the opening fade-in

  ticks_per_second=$(getconf CLK_TCK)
  cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  if ! kill -0 $pid 2>/dev/null; then
    echo "the game ended during the measurement: $(cat game.log)"
    exit 1
  fi
  awk -v used=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v label="$label" \
    'BEGIN { printf "CPU use over %d s of a %s round: %.1f %% of one core (goal: at most 5 %%)\n", s, label, 100 * used / hz / s }'
  exit 0
fi

build=$(cd "${1:-build}" && pwd)
for tool in xvfb-run xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "round_cpu: $tool is missing (scripts/install-deps installs it)"
    exit 1
  fi
done

# A folder of its own, so no save file lands in the build's game folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/game/Graphics" "$work/Graphics"
ln -s "$build/game/Audio" "$work/Audio"
ln -s "$build/game/quindle" "$work/quindle"

status=0
for run in "0 single-player" "1 battle"; do
  set -- $run
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-display "$work" "$1" "$2" || status=1
done
exit $status
