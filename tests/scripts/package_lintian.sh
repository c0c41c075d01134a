#!/usr/bin/env bash
# make deb's package, as Debian's own checker sees it: built in a folder of its own, laid out as
# Debian's games are, its dependencies found by dpkg-shlibdeps, and no error or warning from
# lintian (its informational notes are shown). Usage: package_lintian.sh <build-folder> <source-folder>
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in lintian dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (scripts/install-deps test installs it)"; exit 1; }
done
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
deb=$(JOBS=${JOBS:-4} bash "$source/scripts/make-deb" "$build/package" 2>"$work/make-deb.err" | tail -n 1)
if [ ! -f "$deb" ]; then
  echo "FAIL make-deb made no package: $(tail -5 "$work/make-deb.err")"
  exit 1
fi
version=$(sed -n 's/^project(Quindle VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$deb" = "quindle_${version}_$(dpkg --print-architecture).deb" ] && ok "package $deb" || fail "named $deb"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/games/quindle ./usr/share/games/quindle/Graphics/title.png \
  ./usr/share/games/quindle/Audio/bgm.ogg ./usr/share/applications/example.velmaro.quindle.desktop \
  ./usr/share/metainfo/example.velmaro.quindle.metainfo.xml ./usr/share/man/man6/quindle.6.gz \
  ./usr/share/icons/hicolor/16x16/apps/example.velmaro.quindle.png ./usr/share/doc/quindle/copyright; do
  grep -qx -- "$path" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libvorbisfile3 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
ok "Depends: $depends"

# lintian refuses nothing for running as root, but says so; that note is not about the package.
report=$(lintian --info --display-info --fail-on error,warning "$deb" 2>&1)
status=$?
grep -v 'running with root privileges' <<<"$report" | sed 's/^/    /'
[ $status -eq 0 ] && ok "lintian: no errors or warnings" || fail "lintian failed (status $status)"

[ $failures -eq 0 ] && { echo "package_lintian: all checks passed"; exit 0; }
echo "package_lintian: $failures checks failed"
exit 1
