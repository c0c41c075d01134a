#!/usr/bin/env bash
# What an install puts beside the program, checked by the desktop's own tools: the menu entry,
# the AppStream metadata, the manual page, and one icon of each size the menu asks for.
# Usage: installed_files.sh <build-folder> <source-folder>
set -uo pipefail
build=$(cd "$1" && pwd)
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }
for tool in desktop-file-validate appstreamcli man identify; do
  command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (scripts/install-deps test installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { echo "FAIL the install failed: $(tail -3 "$work/install.log")"; exit 1; }
share=$work/root/usr/share
id=example.velmaro.quindle

# check <name> <command...>: passes when the command succeeds and prints no warning or error.
check() {
  local name=$1
  shift
  local out status
  out=$("$@" 2>&1)
  status=$?
  if [ $status -ne 0 ] || grep -qiE '(^|[^a-z])(W|E|warning|error):' <<<"$out"; then
    fail "$name (status $status):"
    sed 's/^/    /' <<<"$out"
  else
    ok "$name"
  fi
}

desktop=$share/applications/$id.desktop
check "desktop-file-validate: the menu entry" desktop-file-validate "$desktop"
grep -qx 'Categories=Game;.*' "$desktop" && ok "the menu entry is in the Game category" ||
  fail "the menu entry is not in the Game category"
icon=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
[ "$exec_line" = quindle ] && ok "the menu entry starts quindle" || fail "Exec is $exec_line"
# Its two actions host and join an online battle (in a build with online battles).
if grep -q '^Actions=' "$desktop"; then
  actions=$(awk -F= '/^\[Desktop Action/ { group = $0 } /^(Name|Exec)=/ && group { print $2 }' "$desktop" | paste -sd '|')
  [ "$actions" = "Host an online battle|quindle --host|Join an online battle|quindle --join" ] &&
    ok "the menu entry's actions host and join an online battle" || fail "the actions are: $actions"
fi

check "appstreamcli validate --no-net: the metadata" appstreamcli validate --no-net \
  "$share/metainfo/$id.metainfo.xml"
for tag in '<description>' '<screenshot ' '<content_rating ' '<release '; do
  grep -q "$tag" "$share/metainfo/$id.metainfo.xml" || fail "the metadata has no $tag"
done

page=$share/man/man6/quindle.6
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] && ok "man renders quindle.6 without warnings" || fail "man warns: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS CONTROLS FILES ENVIRONMENT; do
  grep -q "^$section" <<<"$text" || fail "the manual page has no $section section"
done
for option in --window --fullscreen=16 --data --help --version XDG_DATA_HOME save.qdl \
    --host --join --delay 47520 XDG_STATE_HOME; do
  grep -q -- "$option" <<<"$text" || fail "the manual page does not mention $option"
done

for size in 16 32 48 64 128 256; do
  file=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  got=$(identify -format '%wx%h %[channels]' "$file" 2>/dev/null)
  case $got in
    "${size}x${size} srgba"*) ok "icon $size: $got" ;;
    *) fail "icon $size: ${got:-missing} ($file)" ;;
  esac
done

[ $failures -eq 0 ] && { echo "installed_files: all checks passed"; exit 0; }
echo "installed_files: $failures checks failed"
exit 1
