// Window and full screen on SDL: the window's start size, the keys that switch between the two,
// and the switch itself.
#pragma once

#include <SDL.h>

namespace quindle {

// The largest whole multiple of the picture that fits the desktop with room for the window's
// frame (at least 1).
int startWindowMultiple(int pictureWidth, int pictureHeight);

// F11, or Enter (either one) with Alt held: the player's switch between window and full screen.
bool isDisplaySwitchKey(SDL_Scancode scancode, bool altHeld);

// Full screen on the desktop's own mode; returns where the window was, for leaveFullScreen.
SDL_Rect enterFullScreen(SDL_Window* window);
// Back to the window at its old place and size; a game started in full screen gets the start
// size, centred (place.w 0).
void leaveFullScreen(SDL_Window* window, const SDL_Rect& place, int pictureWidth,
                     int pictureHeight);

}  // namespace quindle
