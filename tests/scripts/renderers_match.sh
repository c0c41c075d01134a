#!/usr/bin/env bash
# SDL's OpenGL renderer (Mesa's, under Xvfb) against its software renderer: the same frames
# through the real platform, read back and compared (tests/platform/renderers_match_test.cpp).
# Usage: renderers_match.sh <build-folder> <source-folder>
set -uo pipefail
build=$1
program=$build/tests/test_platform

if [ "${3:-}" != "--inside" ]; then
  command -v xvfb-run >/dev/null || { echo "skipped: Xvfb is not installed (scripts/install-deps installs it)"; exit 0; }
  # A random display number, and another when that one was taken.
  errors=$(mktemp)
  for try in 1 2 3; do
    xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x1200x24" \
      bash "$0" "$build" "${2:-}" --inside 2>"$errors"
    status=$?
    grep -q 'Xvfb failed to start' "$errors" || break
    sleep $((1 + RANDOM % 3))
  done
  cat "$errors" >&2
  rm -f "$errors"
  exit $status
fi

export SDL_AUDIODRIVER=dummy QUINDLE_RENDERERS_TEST=1
# In a sanitizer build, the X11 and Mesa libraries SDL loads leave allocations at exit that are
# not ours; our own code's leaks are checked by the gtest suites.
export LSAN_OPTIONS=${LSAN_OPTIONS:-detect_leaks=0}
timeout 300 "$program" --gtest_filter='RealWindow.OpenGl*'
