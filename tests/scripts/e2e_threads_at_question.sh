#!/usr/bin/env bash
# While the first start-up question is on screen the game runs on its main thread alone: SDL
# shows the box from a forked process, and a fork beside another running thread can leave the
# child waiting for ever on a lock. Checked with the dummy sound driver and with the default one
# (which, without a sound card, would watch for one from a thread of its own); after the answer
# the sound starts. Usage: e2e_threads_at_question.sh <build-folder> <source-folder>
source "$(dirname "$0")/e2e_common.bash"
e2e_begin "$@"

threads() { cat /proc/"$game_pid"/task/*/comm 2>/dev/null | tr '\n' ' ' | sed 's/ $//'; }

for driver in dummy default; do
  if [ $driver = default ]; then unset SDL_AUDIODRIVER; else export SDL_AUDIODRIVER=$driver; fi
  start_to_question 40 || { fail "$driver: the full-screen question did not show"; continue; }
  seen=$(threads)
  count=$(ls /proc/"$game_pid"/task | wc -l)
  if [ "$count" = 1 ]; then
    ok "$driver sound: one thread while the question shows ($seen)"
  else
    fail "$driver sound: $count threads while the question shows: $seen"
  fi
  answer_box no
  if [ $driver = dummy ]; then
    # The dummy driver always opens a device, so its thread shows that sound did start.
    wait_window 60 || { fail "$driver: no game window opened"; continue; }
    sound_started() { [ "$(ls /proc/"$game_pid"/task | wc -l)" -gt 1 ]; }
    poll 20 sound_started && ok "$driver sound: started once the window opened ($(threads))" ||
      fail "$driver sound: no thread of sound after the window opened: $(threads)"
  fi
  kill -TERM "$game_pid" 2>/dev/null
  wait_exit 20 || kill -KILL "$game_pid" 2>/dev/null
done
e2e_end
