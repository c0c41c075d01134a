// The real platform: a window or full screen on SDL2, keyboard and joypads, the audio device,
// the real clock.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace quindle {

// Initialises SDL's services. Never fails: without an audio device the game runs silently,
// without joypads the joypad reads are centred; a display that cannot be opened is reported by
// openGraphics.
// With verbose, standard error names the renderer and the audio driver in use and why they
// were chosen, once the display is open.
std::unique_ptr<Platform> createSdlPlatform(bool verbose = false);

}  // namespace quindle
