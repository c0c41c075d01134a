// SDL keys to the game's Windows virtual-key codes.
#pragma once

#include <SDL.h>

namespace quindle {

// Letters, digits and the full stop follow the character the key makes in the user's layout
// (as virtual-key codes do); every other key follows its position. -1 for keys the game has
// no code for.
int virtualKeyFor(SDL_Scancode scancode, SDL_Keycode keycode);

}  // namespace quindle
