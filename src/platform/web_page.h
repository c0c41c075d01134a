// The page the web build runs in: what the platform tells it, and the sleep that lets it run.
// Only the web build has these; every caller is behind __EMSCRIPTEN__.
#pragma once

#ifdef __EMSCRIPTEN__

#include <functional>

namespace quindle::web {

// Sleeps about that long while the browser runs the page: its events, its drawing of the
// canvas, its sound. The game's every wait goes through here.
void sleepMilliseconds(int milliseconds);

// The save was written into the browser's file system: the page copies it to IndexedDB.
void saveWritten();

// What the page calls as the player leaves it without quitting (the tab hidden, the page
// reloaded or closed): the game writes its save, as on quitting.
void whenLeft(std::function<void()> writeSave);

// Whether a round is being played, for the page's question before it is left.
void roundRunning(bool running);

// The game has ended: the page is told, the last picture stays on the canvas, and the program
// sleeps from now on (a page cannot end itself; reloading starts the game again).
[[noreturn]] void halt(int status);

}  // namespace quindle::web

#endif
