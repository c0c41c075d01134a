#!/usr/bin/env bash
# The game installed into a prefix of its own and started as a player starts it: from an empty
# folder, with a fresh home. --window opens the window without a question, the title shows, Esc
# quits with 0 and the save is in the home's data folder. The installed tree moved elsewhere
# still starts. Usage: e2e_installed.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

prefix=$e2e_work/prefix
cmake --install "$e2e_build" --prefix "$prefix" >"$e2e_work/install.log" 2>&1 ||
  { fail "the install failed: $(tail -3 "$e2e_work/install.log")"; e2e_end; }
bin=$(find "$prefix" -type f -name quindle -perm -u+x | head -n 1)
[ -n "$bin" ] || { fail "no program installed under the prefix"; e2e_end; }
bin=${bin#"$prefix"/}
ok "installed; the program is <prefix>/$bin"

export HOME=$e2e_work/home
unset XDG_DATA_HOME
mkdir -p "$HOME" "$e2e_work/elsewhere"

# play_installed <prefix>: --window from the empty folder, the title, Esc.
start_installed() {
  (cd "$e2e_work/elsewhere" && exec "$1/$bin" --window >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
  game_pid=$!
}
play_installed() {
  launch_until window 40 start_installed "$1" ||
    { fail "no game window opened ($(tail -c 300 "$e2e_work/game.err"))"; return 1; }
  find_box && fail "a start-up question showed although --window was given"
  if wait_art 60 "title-$2" "${title_picture[@]}"; then
    ok "$2: the title shows"
  else
    fail "$2: the title never showed whole:$art_mismatch"
  fi
  focus_game
  press Escape
  if wait_exit 30; then
    [ "$game_status" = 0 ] && ok "$2: Esc on the title quits (status 0)" ||
      fail "$2: the game ended with status $game_status"
  else
    fail "$2: Esc on the title did not end the game"
  fi
}

play_installed "$prefix" installed
save=$HOME/.local/share/quindle/save.qdl
want=$(save_bytes 10 1 1 1 0)
if [ -f "$save" ] && [ "$(hex_of "$save")" = "$want" ]; then
  ok "the save is in the home's data folder with the 127 bytes of the defaults"
else
  fail "$save is $(hex_of "$save" 2>/dev/null || echo missing), not $want"
fi
[ -z "$(ls -A "$e2e_work/elsewhere")" ] && ok "nothing was written in the working directory" ||
  fail "the working directory got: $(ls -A "$e2e_work/elsewhere")"

# Moved (or unpacked) elsewhere: found from the program's own place, not the configured path.
mv "$prefix" "$e2e_work/moved"
play_installed "$e2e_work/moved" moved
e2e_end
