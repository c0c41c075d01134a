// Synthetic SDL events and virtual joysticks for tests of the real platform.
#include "platform/headless/sdl_test_hooks.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/sdl_video.h"

namespace quindle::sdltest {

namespace {

// Drives the real SDL platform from a test process. Made-up events go onto SDL's own queue, while
// virtual joysticks are opened here, kept in a map under integer handles and set through SDL's
// virtual joystick calls. A pad has to be attached before its setters do anything, since a handle
// that is not in the map is ignored. The window functions look the window up afresh on each call,
// then read its surface, resize it, or go through SdlVideo to capture presents.
constexpr int rawAxes = 2;
constexpr int rawButtons = 8;
constexpr int rawHats = 1;

struct VirtualPad {
    SDL_Joystick* joystick;
    SDL_JoystickID id;
};
std::map<int, VirtualPad>& pads() {
    static std::map<int, VirtualPad> all;
    return all;
}
// Handles only count up, so a detached pad's handle is not given to a later pad.
int nextPad = 0;

// The platform keeps its window to itself; a test process opens one at a time.
SDL_Window* openWindow() {
    // The first id that names a window wins; a window numbered above 256 would not be found.
    constexpr Uint32 idsTried = 256;
    for (Uint32 id = 1; id <= idsTried; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

SDL_Joystick* joystickOf(int pad) {
    auto it = pads().find(pad);
    return it == pads().end() ? nullptr : it->second.joystick;
}

}  // namespace

bool pushKey(const std::string& positionName, const std::string& keyName, bool down, bool repeat) {
    SDL_Scancode scancode = SDL_GetScancodeFromName(positionName.c_str());
    // SDL's keycode for a printable key is its unshifted character, so "A" and "a" both give 97.
    // Longer names such as "Left" go through SDL's table.
    SDL_Keycode keycode =
        keyName.size() == 1
            ? static_cast<SDL_Keycode>(std::tolower(static_cast<unsigned char>(keyName[0])))
            : SDL_GetKeyFromName(keyName.c_str());
    if (scancode == SDL_SCANCODE_UNKNOWN || keycode == SDLK_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    // SDL_PushEvent gives 1 only when the event was queued, so false also covers an event filter
    // that dropped it or a full queue.
    return SDL_PushEvent(&e) == 1;
}

void pushFocus(bool gained) {
    SDL_Event e{};
    // windowID stays 0 from the zeroed event, so the event names no particular window.
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

void pushText(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
    SDL_PushEvent(&e);
}

int attachVirtualPad(bool mapped) {
    // The mapped pad has no hat, because its d-pad is four of its buttons; setVirtualPadHat is for
    // the raw kind.
    int index =
        mapped ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0)
               : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, rawAxes, rawButtons, rawHats);
    if (index < 0) return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) return -1;
    int pad = nextPad++;
    // A device index can shift as other joysticks come and go; the instance id stays with the
    // device, so detachVirtualPad searches by it.
    pads()[pad] = VirtualPad{joystick, SDL_JoystickInstanceID(joystick)};
    return pad;
}

void setVirtualPadButton(int pad, int button, bool down) {
    if (SDL_Joystick* j = joystickOf(pad)) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}

void setVirtualPadAxis(int pad, int axis, float value) {
    // Full deflection is 32767 either way: -1 gives -32767, and 0.5 gives 16383 after truncation.
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    if (SDL_Joystick* j = joystickOf(pad))
        SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(clamped * 32767.0f));
}

void setVirtualPadHat(int pad, int dx, int dy) {
    // The directions are bits, so dx 1 with dy -1 sets right and up together, a diagonal.
    Uint8 hat = SDL_HAT_CENTERED;
    if (dx < 0) hat |= SDL_HAT_LEFT;
    if (dx > 0) hat |= SDL_HAT_RIGHT;
    if (dy < 0) hat |= SDL_HAT_UP;
    if (dy > 0) hat |= SDL_HAT_DOWN;
    if (SDL_Joystick* j = joystickOf(pad)) SDL_JoystickSetVirtualHat(j, 0, hat);
}

void detachVirtualPad(int pad) {
    auto it = pads().find(pad);
    if (it == pads().end()) return;
    // Copied out first, because erasing the entry ends the iterator's life.
    SDL_JoystickID id = it->second.id;
    SDL_JoystickClose(it->second.joystick);
    pads().erase(it);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            return;
        }
    }
}

WindowPicture readWindow() {
    WindowPicture picture;
    SDL_Window* window = openWindow();
    SDL_Surface* shown = window ? SDL_GetWindowSurface(window) : nullptr;
    // A copy in a fixed 32-bit format lets the loop read whole pixels whatever the window's own
    // format is. The copy is freed below; the window's surface belongs to SDL and is not.
    SDL_Surface* argb = shown ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0)
                              : nullptr;
    if (!argb) return picture;
    picture.width = argb->w;
    picture.height = argb->h;
    picture.rgb.reserve(static_cast<size_t>(argb->w * argb->h));
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, in bytes, since a row may be padded beyond its w pixels.
        const auto* bytes = static_cast<const Uint8*>(argb->pixels) + y * argb->pitch;
        const auto* row = reinterpret_cast<const Uint32*>(bytes);
        for (int x = 0; x < argb->w; ++x) picture.rgb.push_back(row[x] & 0xFFFFFFu);
    }
    SDL_FreeSurface(argb);
    return picture;
}

void resizeWindow(int width, int height) {
    if (SDL_Window* window = openWindow()) SDL_SetWindowSize(window, width, height);
}

void capturePresents(bool on) {
    if (SdlVideo* video = SdlVideo::of(openWindow())) video->capturePresents(on);
}

WindowPicture lastPresented() {
    WindowPicture picture;
    if (SdlVideo* video = SdlVideo::of(openWindow())) {
        const std::vector<uint32_t>& argb = video->presented(picture.width, picture.height);
        picture.rgb.reserve(argb.size());
        for (uint32_t px : argb) picture.rgb.push_back(px & 0xFFFFFFu);
    }
    return picture;
}

std::string rendererName() {
    SDL_Renderer* renderer = SDL_GetRenderer(openWindow());
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

}  // namespace quindle::sdltest
