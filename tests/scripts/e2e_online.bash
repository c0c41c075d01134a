# Shared helpers of the tests of online battles between real programs (e2e_online_*.sh): each
# game on an X server of its own with a home of its own, texts told apart on the screenshots by
# where their centred line starts. Sourced after e2e_begin, never run on its own.

if ! (cd "$e2e_game" && ./quindle --help) | grep -q -- '--host'; then
  echo "skipped: this build has no online battles"
  exit 0
fi
command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null ||
  { echo "FAIL Xvfb and xdpyinfo are needed"; exit 1; }

port=$((40000 + RANDOM % 20000))
servers=()
stop_servers() {
  local pid
  for pid in ${pid_host:-} ${pid_guest:-} ${pid_third:-}; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  e2e_cleanup
}
trap stop_servers EXIT

# A further X server for another game: sets new_display. Numbers are tried at random until one
# comes up.
new_server() {
  local try d pid
  for try in 1 2 3 4 5; do
    d=$((1000 + RANDOM % 8000))
    Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    if poll 10 xdpyinfo -display ":$d" >/dev/null 2>&1 && kill -0 "$pid" 2>/dev/null; then
      servers+=("$pid")
      new_display=:$d
      return 0
    fi
    kill "$pid" 2>/dev/null
  done
  return 1
}

# start_player <name> <display> <args...>: the game in its own home, on that display. A start
# whose window does not show within 20 s is killed and tried again, three tries in all.
start_player() {
  local name=$1 display=$2 try pid
  shift 2
  mkdir -p "$e2e_work/home-$name"
  eval "display_$name=$display"
  for try in 1 2 3; do
    (cd "$e2e_game" && DISPLAY=$display HOME=$e2e_work/home-$name XDG_STATE_HOME= XDG_DATA_HOME= \
      exec ./quindle --window "$@" >"$e2e_work/$name.out" 2>"$e2e_work/$name.err") &
    pid=$!
    eval "pid_$name=$pid"
    if poll 20 eval "DISPLAY=$display xdotool search --onlyvisible --classname '^quindle\$' >/dev/null 2>&1"; then
      return 0
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    e2e_log "$name: no window after 20 s (try $try); starting again"
  done
  fail "$name: no window in three tries"
}

# The leftmost white pixel of the text line at logical height ly, as a logical x: a centred
# line of n characters starts at -1 + (640 - 8n) / 2, its first glyph a pixel or two in.
line_start() {  # line_start <name> <ly>
  local name=$1 ly=$2 display
  eval "display=\$display_$name"
  local wid
  wid=$(DISPLAY=$display xdotool search --onlyvisible --classname '^quindle$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] || { echo none; return; }
  DISPLAY=$display import -window "$wid" "$e2e_work/$name.png" 2>/dev/null || { echo none; return; }
  local size
  size=$(identify -format '%w %h' "$e2e_work/$name.png")
  # The picture is letterboxed in the window at a whole multiple.
  local w=${size% *} h=${size#* } s
  s=$((w / 640)); [ $((h / 480)) -lt "$s" ] && s=$((h / 480))
  [ "$s" -ge 1 ] || { echo none; return; }
  # Only the band of the line is looked at, so a look is quick enough for short screens.
  local top=$(((h - 480 * s) / 2 + ly * s))
  convert "$e2e_work/$name.png" -crop "${w}x$((10 * s))+0+$top" +repage -depth 8 txt:- 2>/dev/null |
    awk -v W="$w" -v H="$h" -v ly="$ly" -v top="$top" '
    BEGIN { s = int(W / 640); if (int(H / 480) < s) s = int(H / 480); ox = int((W - 640 * s) / 2); oy = int((H - 480 * s) / 2); best = -1 }
    NR > 1 {
      split($1, xy, /[,:]/); x = xy[1]; y = xy[2] + top
      lx = int((x - ox) / s); lyy = int((y - oy) / s)
      if (lyy < ly || lyy > ly + 9 || lx < 0 || lx >= 640) next
      split($2, c, /[(),]/)
      if (c[2] >= 230 && c[3] >= 230 && c[4] >= 230 && (best < 0 || lx < best)) best = lx
    }
    END { print (best < 0 ? "none" : best) }'
}
# A round is on the screen: the round trip is drawn in its top left corner.
in_round() {
  local x
  x=$(line_start "$1" 4)
  [ "$x" != none ] && [ "$x" -le 8 ]
}
centred_start() { echo $((-1 + (640 - 8 * ${#1}) / 2)); }
# shows_at <name> <ly> <text>: the line at logical height ly starts where that text, centred,
# starts; shows <name> <text>: the same at 334, where the connection screens put their line.
shows_at() {
  local got want
  got=$(line_start "$1" "$2")
  want=$(centred_start "$3")
  [ "$got" != none ] && [ "$got" -ge "$want" ] && [ "$got" -le $((want + 3)) ]
}
shows() { shows_at "$1" 334 "$2"; }
# keep_shot <name> <label>: the game's last screenshot stays as <name>-<label>.png, for whoever
# reads a failure (or runs with E2E_KEEP=1).
keep_shot() { cp "$e2e_work/$1.png" "$e2e_work/$1-$(tr -c 'A-Za-z0-9' _ <<<"$2" | head -c 24).png" 2>/dev/null; }
expect_line() {  # expect_line <seconds> <name> <ly> <text>
  if poll "$1" shows_at "$2" "$3" "$4"; then
    ok "$2 shows \"$4\""
    keep_shot "$2" "$4"
  else
    fail "$2 never showed \"$4\" (its line at $3 starts at $(line_start "$2" "$3"), not $(centred_start "$4"))"
    keep_shot "$2" "no $4"
  fi
}
expect_text() { expect_line "$1" "$2" 334 "$3"; }  # expect_text <seconds> <name> <text>
key_to() {  # key_to <name> <key>: a key held a moment, as a finger does
  local name=$1 display wid
  eval "display=\$display_$name"
  wid=$(DISPLAY=$display xdotool search --onlyvisible --classname '^quindle$' | head -n 1)
  DISPLAY=$display xdotool windowfocus --sync "$wid" 2>/dev/null
  DISPLAY=$display xdotool keydown "$2"
  sleep 0.1
  DISPLAY=$display xdotool keyup "$2"
  sleep 0.3
}
quits_with_zero() {  # quits_with_zero <name>: Esc on its title ends it with status 0
  local name=$1 pid tries
  eval "pid=\$pid_$name"
  # An Esc at a time until it ends: on a busy machine a key given while a screen fades in is
  # not seen, and an Esc on a message still shown only takes it to the title.
  for tries in 1 2 3 4 5 6; do
    key_to "$name" Escape
    poll 3 eval "! kill -0 $pid 2>/dev/null" && break
  done
  if poll 20 eval "! kill -0 $pid 2>/dev/null"; then
    wait "$pid"
    local status=$?
    [ "$status" = 0 ] && ok "$name quits from its title with status 0" || fail "$name ended with $status"
  else
    fail "$name did not quit"
    kill -KILL "$pid" 2>/dev/null
  fi
}

# meet_pair: the host on this X server waiting on $port, and the guest on an X server of its own
# joining it.
meet_pair() {
  new_server || { fail "no second X server"; e2e_end; }
  guest_display=$new_display
  start_player host "$DISPLAY" --host "$port"
  # The logo splash takes 8.5 s before the waiting screen shows.
  expect_text 40 host "WAITING FOR A PLAYER ON PORT $port"
  start_player guest "$guest_display" --join "127.0.0.1:$port"
}
