# Shared helpers of the end-to-end tests (tests/scripts/e2e_*.sh): the real binary in its own
# copy of the game folder under Xvfb, answered and played with xdotool, checked on screenshots
# and on the files it leaves. Sourced, never run on its own.
#
# A test script starts with:   source "$(dirname "$0")/e2e_common.bash"; e2e_begin "$@"
# and ends with:               e2e_end

e2e_screen=1024x768
e2e_failures=0

e2e_log() { echo "[$(date +%T)] $*"; }
fail() {
  echo "FAIL $*"
  e2e_failures=$((e2e_failures + 1))
}
ok() { echo "ok   $*"; }

# Re-runs the calling script inside a fresh X server, then sets up the game folder.
e2e_begin() {
  e2e_build=$(cd "$1" && pwd)
  e2e_source=$(cd "$2" && pwd)
  e2e_name=$(basename "$0" .sh)
  if [ "${E2E_INSIDE_DISPLAY:-}" != 1 ]; then
    if ! command -v Xvfb >/dev/null || ! command -v xvfb-run >/dev/null; then
      echo "skipped: Xvfb is not installed (scripts/install-deps installs it)"
      exit 0
    fi
    local tool
    for tool in xdotool xwininfo import convert identify cc od md5sum; do
      command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (scripts/install-deps installs it)"; exit 1; }
    done
    # xvfb-run -a can pick the same display as a run started at the same moment: start the
    # search at a random number and try again when the server did not come up.
    local try status errors
    errors=$(mktemp)
    for try in 1 2 3; do
      E2E_INSIDE_DISPLAY=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 ${e2e_screen}x24" \
        bash "$0" "$@" 2>"$errors"
      status=$?
      grep -q 'Xvfb failed to start' "$errors" || break
      sleep $((1 + RANDOM % 3))
    done
    cat "$errors" >&2
    rm -f "$errors"
    exit $status
  fi

  e2e_work=$(mktemp -d)
  trap e2e_cleanup EXIT
  e2e_game=$e2e_work/game
  mkdir "$e2e_game"
  cp "$e2e_build/game/quindle" "$e2e_game/quindle"
  ln -s "$e2e_build/game/Graphics" "$e2e_game/Graphics"
  ln -s "$e2e_build/game/Audio" "$e2e_game/Audio"
  e2e_art=$e2e_build/game/Graphics
  if (cd "$e2e_game" && ./quindle --help 2>/dev/null) | grep -q -- '--host'; then
    main_menu_rows=(334 346 358 370 382)
  fi

  # The pointer's picture and the window manager's close request, which xdotool cannot give.
  cc -O -o "$e2e_work/x_probe" -x c - -lX11 -lXfixes <<'EOF' || { echo "FAIL cannot build the X probe"; exit 1; }
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(int argc, char **argv) {
  Display *d = XOpenDisplay(NULL);
  if (!d || argc < 2) return 2;
  if (!strcmp(argv[1], "pointer")) { /* "hidden" when no pixel of the pointer shows */
    XFixesCursorImage *c = XFixesGetCursorImage(d);
    if (!c) return 3;
    int seen = 0;
    for (int i = 0; i < c->width * c->height; ++i) seen |= ((c->pixels[i] >> 24) & 0xff) != 0;
    puts(seen ? "visible" : "hidden");
    return 0;
  }
  if (!strcmp(argv[1], "close") && argc > 2) { /* what a window manager's close button sends */
    Window w = strtoul(argv[2], NULL, 0);
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
  }
  return 2;
}
EOF

  export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
  # In the sanitizer build leaks are the business of e2e_leaks.sh, which names SDL's own.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  e2e_log "$e2e_name: game folder ready"
}

e2e_cleanup() {
  if [ -n "${game_pid:-}" ] && kill -0 "$game_pid" 2>/dev/null; then
    { kill -KILL "$game_pid" && wait "$game_pid"; } 2>/dev/null
  fi
  if [ "$e2e_failures" != 0 ] || [ -n "${E2E_KEEP:-}" ]; then
    # Keep what the test saw for whoever reads the failure.
    local keep=$e2e_build/e2e-failures/$e2e_name
    rm -rf "$keep"
    mkdir -p "$keep"
    cp "$e2e_work"/*.png "$e2e_work"/*.log "$e2e_work"/*.err "$e2e_work"/game.* "$keep"/ 2>/dev/null
    echo "screenshots and the game's output kept in $keep"
  fi
  rm -rf "$e2e_work"
}

e2e_end() {
  if [ "$e2e_failures" != 0 ]; then
    echo "$e2e_name: $e2e_failures checks failed"
    echo "--- the game's standard error:"
    cat "$e2e_work/game.err" 2>/dev/null
    exit 1
  fi
  echo "$e2e_name: all checks passed"
  exit 0
}

# poll <seconds> <command...>: runs the command every 0.1 s until it succeeds.
poll() {
  local limit=$1
  shift
  local until=$((SECONDS + limit))
  while ! "$@"; do
    [ $SECONDS -ge $until ] && return 1
    sleep 0.1
  done
}

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# ---------------------------------------------------------------- the program

start_game() {  # start_game [<argument>...]
  last_box_picture=none
  (cd "$e2e_game" && exec ./quindle "$@" >"$e2e_work/game.out" 2>"$e2e_work/game.err") &
  game_pid=$!
}

game_running() { kill -0 "$game_pid" 2>/dev/null; }
game_ended() { ! game_running; }

# wait_exit <seconds>: sets game_status to the exit status (128 + n for signal n).
wait_exit() {
  if ! poll "$1" game_ended; then
    game_status=timeout
    return 1
  fi
  wait "$game_pid"
  game_status=$?
  return 0
}

# ---------------------------------------------------------------- the start-up questions

# The message box is a window named "Quindle" without a window class (the game's own window
# has one). Sets box_id, box_x, box_y, box_w, box_h.
find_box() {
  local line
  line=$(xwininfo -root -tree 2>/dev/null | grep -E '^ +0x[0-9a-f]+ "Quindle": \(\) ' | head -n 1)
  [ -n "$line" ] || return 1
  box_id=$(awk '{ print $1 }' <<<"$line")
  read -r box_w box_h box_x box_y < <(grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' <<<"$line" |
    head -n 1 | tr 'x+' '  ')
  [ -n "$box_h" ]
}

box_picture() {
  import -window root -crop "${box_w}x${box_h}+${box_x}+${box_y}" +repage rgb:- 2>/dev/null | md5sum
}

# wait_box <seconds>: waits for a box other than the one answered last (SDL may reuse the window
# id, so a new question is told by its picture).
last_box_picture=none
# A box counts once it is drawn: its picture is the same twice running (a box caught while it
# is still being drawn would lose the answer given to it).
wait_box_ready() {
  find_box || return 1
  local first
  first=$(box_picture)
  sleep 0.3
  find_box && [ "$(box_picture)" = "$first" ] && [ "$first" != "$last_box_picture" ]
}
# The wait ends early when the game has ended: no box can follow then (SDL's message-box process
# that dies takes the question with it, and the game ends as if it was cancelled).
box_seen=0
box_ready_or_game_ended() {
  if wait_box_ready; then
    box_seen=1
    return 0
  fi
  game_ended
}
wait_box() {
  box_seen=0
  poll "$1" box_ready_or_game_ended && [ "$box_seen" = 1 ] && return 0
  # Say what there was instead, for whoever reads the failure.
  if game_running; then echo "  (the game runs; windows: $(xwininfo -root -tree | grep -c '"Quindle"') named Quindle)"
  else wait "$game_pid"; echo "  (the game had ended with status $?: $(tail -c 300 "$e2e_work/game.err"))"; fi
  shot no-box
  return 1
}

# launch_until <question|window> <seconds> [launcher...]: starts the game with the launcher
# (start_game when none is given; it must set game_pid) and waits a bounded time for its first
# question, or for its window. A start that shows neither in time is killed, with whatever
# message-box process it forked, and tried again; so is one whose message-box process died
# before the box showed (the game then ends as if the question could not be asked). Three
# tries in all. Every real-game script starts the game through this, never with one long wait.
launch_until() {
  local want=$1 limit=$2 attempt
  shift 2
  [ $# -gt 0 ] || set -- start_game
  for attempt in 1 2 3; do
    "$@"
    if [ "$want" = question ]; then
      wait_box "$limit" && return 0
    else
      wait_window "$limit" && return 0
    fi
    if game_running; then
      pkill -KILL -P "$game_pid" 2>/dev/null  # a hung message-box process too
      kill -KILL "$game_pid" 2>/dev/null
      wait "$game_pid" 2>/dev/null
      e2e_log "no $want after $limit s (try $attempt); starting again"
    else
      [ "$want" = question ] && grep -q 'cannot ask' "$e2e_work/game.err" || return 1
      e2e_log "the message box process failed before the box showed; starting again"
    fi
  done
  return 1
}

start_to_question() { launch_until question "$1"; }

# answer_box yes|no|cancel: Enter answers Yes and Esc Cancel; No is clicked (the middle button).
# A box that has only just been mapped may miss the answer: it is given again until the box
# goes or changes.
box_moved_on() { ! find_box || [ "$(box_picture)" != "$last_box_picture" ]; }
answer_box() {
  last_box_picture=$(box_picture)
  local try
  for try in 1 2 3 4 5; do
    case $1 in
      yes | cancel)
        xdotool windowfocus --sync "$box_id" 2>/dev/null || true
        xdotool key "$([ "$1" = yes ] && echo Return || echo Escape)"
        ;;
      no)
        xdotool mousemove $((box_x + box_w / 2)) $((box_y + box_h - 25)) click 1
        ;;
    esac
    poll 2 box_moved_on && return 0
  done
  fail "the box did not take the answer $1"
  return 1
}

# ---------------------------------------------------------------- the game's window

# to_the_title [launcher...]: starts the game (see launch_until) and takes it to its title
# screen in a window: No to the question, the window, the splash skipped once the logo shows.
# Fails (and says what) when a step never comes.
to_the_title() {
  launch_until question 40 "$@" || { fail "the full-screen question did not show"; return 1; }
  question_to_title
}
# question_to_title: the same from the first question on screen.
question_to_title() {
  answer_box no
  wait_window 60 || { fail "no game window opened"; return 1; }
  focus_game
  wait_art 60 splash "${splash_logo[@]}" && press space
  wait_art 60 title "${title_picture[@]}" || { fail "the title never showed"; return 1; }
}

# wait_window <seconds>: sets game_wid and the place of the 640 x 480 picture on the screen
# (pic_x, pic_y, pic_w, pic_h), letterboxed as the game shows it.
wait_window() {
  # By its class: the message boxes carry the same name but no class.
  game_wid=$(timeout "$1" xdotool search --sync --onlyvisible --classname '^quindle$' 2>/dev/null |
    head -n 1)
  [ -n "$game_wid" ] || return 1
  local info
  info=$(xwininfo -id "$game_wid")
  win_x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  win_y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  win_w=$(awk '/Width:/ { print $2 }' <<<"$info")
  win_h=$(awk '/Height:/ { print $2 }' <<<"$info")
  picture_filling
}

# picture_filling: the place of the picture in the window as it is now (win_*), the largest 4:3
# area, centred.
picture_filling() {
  if [ $((win_w * 480)) -gt $((win_h * 640)) ]; then
    pic_h=$win_h
    pic_w=$((win_h * 640 / 480))
  else
    pic_w=$win_w
    pic_h=$((win_w * 480 / 640))
  fi
  pic_x=$((win_x + (win_w - pic_w) / 2))
  pic_y=$((win_y + (win_h - pic_h) / 2))
}

# window_geometry: sets win_x, win_y, win_w, win_h of the game's window as it is now.
window_geometry() {
  local info
  info=$(xwininfo -id "$game_wid")
  win_x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  win_y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  win_w=$(awk '/Width:/ { print $2 }' <<<"$info")
  win_h=$(awk '/Height:/ { print $2 }' <<<"$info")
}
# window_is <w> <h>: the window has that size now (poll it: the X server carries requests out
# a moment later).
window_is() { window_geometry && [ "$win_w" = "$1" ] && [ "$win_h" = "$2" ]; }

focus_game() {
  xdotool mousemove $((win_x + win_w / 2)) $((win_y + win_h / 2))
  xdotool windowfocus --sync "$game_wid" 2>/dev/null || true
}

# press <key>...: each key held for a moment, as a player's finger would (menus and rounds read
# held directions at their frames and ticks, so a tap shorter than a frame can go unseen).
press() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.1
    xdotool keyup "$key"
    sleep 0.3
  done
}

# ---------------------------------------------------------------- screenshots

shot() { import -window root "$e2e_work/$1.png"; }

# screen_xy <lx> <ly>: the screen pixel that shows the middle of logical pixel (lx, ly).
screen_xy() {
  awk -v lx="$1" -v ly="$2" -v x="$pic_x" -v y="$pic_y" -v w="$pic_w" -v h="$pic_h" \
    'BEGIN { printf "%d %d", x + int((lx + 0.5) * w / 640), y + int((ly + 0.5) * h / 480) }'
}

# hex_at <png> <sx> <sy>...: RRGGBB of screen pixels.
hex_at() {
  local png=$1 format="" 
  shift
  while [ $# -ge 2 ]; do
    format+="%[hex:p{$1,$2}] "
    shift 2
  done
  convert "$png" -format "$format" info:
}

# art_probes <picture> <mask rrggbb>: up to 12 points of a picture that sit inside areas of one
# opaque colour (5 x 5), as "x y rrggbb" lines: a scaled screen shows them whatever the rounding.
art_probes() {
  local file=$e2e_art/$1 cache=$e2e_work/probes-$1-$2
  if [ ! -s "$cache" ]; then
    local size
    size=$(identify -format '%w %h' "$file")
    convert "$file" -depth 8 rgb:- | od -An -v -tx1 -w3 | tr -d ' ' |
      awk -v W="${size% *}" -v H="${size#* }" -v mask="$2" -v want=12 '
        { px[NR - 1] = $0 }
        END {
          n = 0
          for (y = 2; y < H - 2; y += 5) for (x = 2; x < W - 2; x += 5) {
            c = px[y * W + x]
            if (c == mask) continue
            same = 1
            for (dy = -2; dy <= 2 && same; dy++) for (dx = -2; dx <= 2; dx++)
              if (px[(y + dy) * W + x + dx] != c) { same = 0; break }
            if (same) { cx[n] = x; cy[n] = y; cc[n] = c; n++ }
          }
          step = n / want; if (step < 1) step = 1
          for (i = 0; int(i) < n && i / step < want; i += step) { j = int(i); print cx[j], cy[j], cc[j] }
        }' >"$cache"
  fi
  cat "$cache"
}

# The colour a 16-bit display shows for rrggbb: cut to 5, 6 and 5 bits, then widened to 8 bits
# as v * 255 / 31 (or / 63) rounded down, which is what the X server is sent.
quantise565() {
  local r=$((16#${1:0:2} >> 3)) g=$((16#${1:2:2} >> 2)) b=$((16#${1:4:2} >> 3))
  printf '%02X%02X%02X' $((r * 255 / 31)) $((g * 255 / 63)) $((b * 255 / 31))
}

# colours_off_565 <png>: "n of m": how many of the picture's m colours no 16-bit display shows.
colours_off_565() {
  convert "$1" -unique-colors -depth 8 txt:- | awk '
    BEGIN { for (v = 0; v < 32; v++) five[int(v * 255 / 31)] = 1
            for (v = 0; v < 64; v++) six[int(v * 255 / 63)] = 1 }
    NR > 1 { split($2, c, /[(),]/); n++
             if (!(c[2] in five) || !(c[3] in six) || !(c[4] in five)) off++ }
    END { printf "%d of %d", off, n }'
}

# art_shown <png> <picture> <mask> <x> <y> [16]: the picture is on screen, drawn fully opaque with
# its top-left corner at logical (x, y); with 16, in 16-bit colour. Sets art_mismatch.
art_shown() {
  local png=$1 picture=$2 mask=$3 ax=$4 ay=$5 depth=${6:-32}
  local points=() wants=() px py colour
  while read -r px py colour; do
    points+=($(screen_xy $((ax + px)) $((ay + py))))
    colour=${colour^^}
    [ "$depth" = 16 ] && colour=$(quantise565 "$colour")
    wants+=("$colour")
  done < <(art_probes "$picture" "$mask")
  [ ${#wants[@]} -gt 0 ] || { art_mismatch="no probe points in $picture"; return 1; }
  local got i
  read -r -a got <<<"$(hex_at "$png" "${points[@]}")"
  art_mismatch=""
  for i in "${!wants[@]}"; do
    [ "${got[$i]:-}" = "${wants[$i]}" ] || art_mismatch+=" (${points[$((2 * i))]},${points[$((2 * i + 1))]}) ${got[$i]:-?} not ${wants[$i]}"
  done
  [ -z "$art_mismatch" ]
}

# wait_art <seconds> <shot name> <picture> <mask> <x> <y> [16]: screenshots until the picture
# shows; the last screenshot stays as <shot name>.png.
wait_art_once() { shot "$1" && art_shown "$e2e_work/$1.png" "${@:2}"; }
wait_art() {
  local limit=$1
  shift
  poll "$limit" wait_art_once "$@"
}

# The title screen: the title picture at (38, 126) and the logo splash (logo at (200, 170)).
title_picture=(title.png 00ff00 38 126)
splash_logo=(velmaro.png 00ff00 200 170)

# crop_sum <png> <x> <y> <w> <h>: a checksum of a logical rectangle as shown on screen.
crop_sum() {
  local geometry
  geometry=$(awk -v lx="$2" -v ly="$3" -v lw="$4" -v lh="$5" -v x="$pic_x" -v y="$pic_y" \
    -v w="$pic_w" -v h="$pic_h" 'BEGIN { printf "%dx%d+%d+%d", lw * w / 640, lh * h / 480,
      x + int(lx * w / 640), y + int(ly * h / 480) }')
  convert "$1" -crop "$geometry" +repage -depth 8 rgb:- | md5sum | cut -c1-32
}

# ---------------------------------------------------------------- menus

# The rows of the main menu and of the options menu, by the logical y of their letters. A
# build with online battles has ONLINE BATTLE at 370 (see e2e_begin).
main_menu_rows=(334 346 358 382)
options_menu_rows=(310 322 334 346 358 370 394)

# menu_row <y...>: the index of the highlighted row among rows at those logical y's, told by
# its bright letters (grey 255 against 150), or "none" while no menu shows (a fade, a round).
menu_row() {
  shot menu-cursor
  local index=0 y geometry
  for y in "$@"; do
    geometry=$(awk -v y="$y" -v x="$pic_x" -v py="$pic_y" -v w="$pic_w" -v h="$pic_h" \
      'BEGIN { printf "%dx%d+%d+%d", 260 * w / 640, 10 * h / 480, x + 190 * w / 640, py + y * h / 480 }')
    if [ "$(convert "$e2e_work/menu-cursor.png" -crop "$geometry" +repage \
      -format '%[fx:maxima.r > 0.8 ? 1 : 0]' info:)" = 1 ]; then
      echo "$index"
      return
    fi
    index=$((index + 1))
  done
  echo none
}

# menu_goto <index> <y...>: Up or Down until that row is highlighted, looking after every step:
# a held direction can repeat, or go unseen while a menu fades in on a busy machine. Fails
# (and says so) after 30 looks.
menu_goto() {
  local want=$1 at tries=0
  shift
  while at=$(menu_row "$@") && [ "$at" != "$want" ]; do
    [ $((tries += 1)) -gt 30 ] && { fail "the menu cursor did not reach row $want (at $at)"; return 1; }
    if [ "$at" = none ]; then sleep 0.3
    elif [ "$at" -gt "$want" ]; then press Up
    else press Down; fi
  done
}

# main_menu <index>: from the title screen into the main menu and onto that row (0 SINGLE
# PLAYER, 1 TWO PLAYER BATTLE, 2 OPTIONS, 3 ONLINE BATTLE in a build with online battles, and
# the last BACK), then chooses it.
main_menu() {
  press space
  menu_goto "$1" "${main_menu_rows[@]}" && press space
}

# ---------------------------------------------------------------- files

hex_of() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# The save file the game writes with its defaults: high score 10, background and music on,
# player one on the cursor keys, player two on WASD, "QDL", every record counter at 0.
save_bytes() {  # save_bytes <high score> <background> <music> <scheme 1> <scheme 2>
  local v out=""
  for v in "$@"; do out+=$(printf '%02x%02x%02x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255))); done
  out+="51444c"
  printf '%s' "$out"
  printf '0%.0s' $(seq 208)
}
