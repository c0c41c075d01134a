// The table of SDL key positions and Windows virtual-key codes.
#include "platform/sdl_keymap.h"

#include "platform/platform.h"

namespace quindle {

namespace {

// Translates an SDL key into a virtual-key code by trying the layout's character first, then runs
// of consecutive scancodes, then a table searched linearly for the remaining positions. The order
// matters, since a character match must win over the key's place on the board. Two positions may
// share one code, as Return and keypad Enter do.
struct Position {
    SDL_Scancode scancode;
    int code;
};

// Keys by position, named as on a US keyboard.
constexpr Position positions[] = {
    {SDL_SCANCODE_RETURN, vk::Enter},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_BACKSPACE, vk::Backspace},
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, vk::FullStop},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_ENTER, vk::Enter},
    {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_LCTRL, vk::LeftCtrl},
    {SDL_SCANCODE_LSHIFT, vk::LeftShift},
    {SDL_SCANCODE_LALT, vk::LeftAlt},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RCTRL, vk::RightCtrl},
    {SDL_SCANCODE_RSHIFT, vk::RightShift},
    {SDL_SCANCODE_RALT, vk::RightAlt},
    {SDL_SCANCODE_RGUI, 0x5C},
};

constexpr int functionKeyF1 = 0x70;
// Directly follows F12 (0x70 + 11 = 0x7B), but SDL's scancodes for F13 onwards do not follow
// F12's, so the two runs are mapped separately.
constexpr int functionKeyF13 = 0x7C;
constexpr int keypad1 = 0x61;

}  // namespace

int virtualKeyFor(SDL_Scancode scancode, SDL_Keycode keycode) {
    // On a French layout the key in the US Q position makes an a, so it yields 'A'.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
    // Must precede the position tests: on Dvorak the full stop sits at the US E position and would
    // otherwise become 'E'.
    if (keycode == SDLK_PERIOD) return vk::FullStop;

    // Reached when the layout gives no Latin letter, as with a Cyrillic one, so letter shortcuts
    // still work by position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    // SDL places 0 after 9 in its scancodes, so it cannot join the run above; keypad 0 is in the
    // table for the same reason.
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return functionKeyF1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return functionKeyF13 + (scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return keypad1 + (scancode - SDL_SCANCODE_KP_1);
    for (const Position& p : positions)
        if (p.scancode == scancode) return p.code;
    return -1;
}

}  // namespace quindle
