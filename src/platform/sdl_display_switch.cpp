// Window and full screen: start size, switch keys, the switch.
#include "platform/sdl_display_switch.h"

#include <algorithm>

namespace quindle {

namespace {
// Room left around a window for its frame and title bar; the desktop's panels are already
// outside its usable area.
constexpr int desktopMarginX = 16;
constexpr int desktopMarginY = 64;
}  // namespace

int startWindowMultiple(int pictureWidth, int pictureHeight) {
#ifdef __EMSCRIPTEN__
    return 1;  // the page scales the canvas by whole multiples
#endif
    SDL_Rect usable{0, 0, pictureWidth, pictureHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min((usable.w - desktopMarginX) / pictureWidth,
                                (usable.h - desktopMarginY) / pictureHeight));
}

bool isDisplaySwitchKey(SDL_Scancode scancode, bool altHeld) {
    if (scancode == SDL_SCANCODE_F11) return true;
    return altHeld && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}

SDL_Rect enterFullScreen(SDL_Window* window) {
    SDL_Rect place{0, 0, 0, 0};
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
    // The window is first made the display's size as well, for X servers without a window
    // manager to carry out the full-screen request (as at start-up).
    SDL_Rect display{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) == 0) {
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return place;
}

void leaveFullScreen(SDL_Window* window, const SDL_Rect& place, int pictureWidth,
                     int pictureHeight) {
    SDL_SetWindowFullscreen(window, 0);
    if (place.w > 0 && place.h > 0) {
        SDL_SetWindowSize(window, place.w, place.h);
        SDL_SetWindowPosition(window, place.x, place.y);
        return;
    }
    const int multiple = startWindowMultiple(pictureWidth, pictureHeight);
    SDL_SetWindowSize(window, pictureWidth * multiple, pictureHeight * multiple);
    SDL_SetWindowPosition(window, static_cast<int>(SDL_WINDOWPOS_CENTERED),
                          static_cast<int>(SDL_WINDOWPOS_CENTERED));
}

}  // namespace quindle
