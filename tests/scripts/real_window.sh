#!/usr/bin/env bash
# The real platform in a real window under Xvfb, windowed and full screen at depth 16: the
# picture is read back from the X server and checked, and keys are typed into the window.
# Usage: real_window.sh <build-folder> <source-folder>
set -euo pipefail
build=$1
program=$build/tests/test_platform

if [ "${3:-}" != "--inside" ]; then
  for tool in xvfb-run xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$build" "${2:-}" --inside
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
# In a sanitizer build, the X11 and D-Bus libraries SDL loads for a real window leave a few
# allocations at exit that are not ours; our own code's leaks are checked by the gtest suites.
export LSAN_OPTIONS=${LSAN_OPTIONS:-detect_leaks=0}
failures=0

# pixel <png> <x> <y>: "r,g,b" of one pixel
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:; }
expect() {  # expect <what> <png> <x> <y> <r,g,b>
  local got; got=$(pixel "$2" "$3" "$4")
  if [ "$got" = "$5" ]; then echo "ok   $1: $got"; else echo "FAIL $1: got $got, want $5"; failures=$((failures + 1)); fi
}

run() {  # run <depth>
  local depth=$1 log=$work/log-$1
  QUINDLE_WINDOW_TEST=$depth timeout 60 "$program" --gtest_filter='RealWindow.*' >"$log" 2>&1 &
  local pid=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quindle window test$' | head -1)
  for _ in $(seq 100); do grep -q '^presented' "$log" && break; sleep 0.1; done
  sleep 0.5
  local shot=$work/shot-$depth.png
  import -window "$wid" "$shot"
  local size; size=$(identify -format '%wx%h' "$shot")
  echo "depth $depth: window $size"
  if [ "$depth" = 0 ]; then
    # 640 x 480 at twice the size: the largest whole multiple that fits 1920 x 1200.
    [ "$size" = 1280x960 ] || { echo "FAIL window size $size"; failures=$((failures + 1)); }
    local s=2 ox=0 oy=0 clear="10,20,30"
  else
    # Full screen at the desktop's size, 4:3 kept: 1600 x 1200 with bars left and right,
    # 2 x with nearest sampling and the rest smoothed.
    [ "$size" = 1920x1200 ] || { echo "FAIL screen size $size"; failures=$((failures + 1)); }
    local s=2.5 ox=160 oy=0 clear="8,20,24"  # 5-6-5 bits of 10, 20, 30
    expect "left bar" "$shot" 80 600 "0,0,0"
    expect "right bar" "$shot" 1840 600 "0,0,0"
  fi
  at() { awk -v s="$s" -v o="$2" -v v="$1" 'BEGIN { printf "%d", o + v * s }'; }
  expect "red quarter" "$shot" "$(at 10 $ox)" "$(at 10 $oy)" "255,0,0"
  expect "green quarter" "$shot" "$(at 630 $ox)" "$(at 470 $oy)" "0,255,0"
  expect "clear colour" "$shot" "$(at 630 $ox)" "$(at 10 $oy)" "$clear"
  expect "clipped bar" "$shot" "$(at 200 $ox)" "$(at 305 $oy)" "0,0,255"
  expect "bar clipped away above" "$shot" "$(at 200 $ox)" "$(at 296 $oy)" "$clear"
  expect "bar clipped away below" "$shot" "$(at 200 $ox)" "$(at 312 $oy)" "$clear"
  # Single pixels, each probed in the middle of where it shows: full screen scales sharply,
  # so the edges of a pixel's area are smoothed into its neighbours.
  expect "dot" "$shot" "$(at 100.5 $ox)" "$(at 400.5 $oy)" "255,255,255"
  expect "beside the dot" "$shot" "$(at 101.5 $ox)" "$(at 400.5 $oy)" "$clear"
  expect "masked pixel" "$shot" "$(at 500.5 $ox)" "$(at 100.5 $oy)" "$clear"
  expect "tinted pixel" "$shot" "$(at 501.5 $ox)" "$(at 100.5 $oy)" "255,255,0"

  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.3
  xdotool key --delay 100 a period
  local heights=""
  for answer in Return Escape; do
    local box=""
    for _ in $(seq 100); do
      # xdotool cannot read the box's UTF-8 title; xwininfo can.
      box=$(xwininfo -root -tree | awk '/"Quindle window test"/ { print $1 }' | while read -r id; do
        printf '%d\n' "$id"; done | grep -vx "$wid" | tail -1 || true)
      [ -n "$box" ] && break
      sleep 0.1
    done
    [ -n "$box" ] || { echo "FAIL no message box appeared"; failures=$((failures + 1)); break; }
    sleep 0.3
    heights="$heights $(xwininfo -id "$box" | awk '/Height:/ { print $2 }')"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key "$answer"
    for _ in $(seq 50); do xwininfo -id "$box" >/dev/null 2>&1 || break; sleep 0.1; done
  done
  # The first question has three lines (carriage returns between them), the second one.
  read -r three one <<<"$heights"
  if [ -n "${one:-}" ] && [ "$three" -ge $((one + 20)) ]; then echo "ok   line breaks: box heights $three and $one"
  else echo "FAIL line breaks: box heights $heights"; failures=$((failures + 1)); fi
  if wait "$pid"; then echo "ok   keys and answers: $(grep -E '^(keys|answers)' "$log" | tr '\n' ' ')"; else
    echo "FAIL the window program:"; cat "$log"; failures=$((failures + 1)); fi
}

run 0
run 16
[ "$failures" = 0 ] || { echo "$failures checks failed"; exit 1; }
echo "real window checks passed"
