// Synthetic input for tests of the real platform: key and focus events through SDL's own event
// queue, and SDL's virtual joysticks. Plain types only, so a test needs no SDL header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quindle::sdltest {

// A key event as the keyboard would send it: the key's position by SDL's scancode name ("Q",
// "Left Shift", "Keypad .") and the character it makes in the user's layout by SDL's key name
// ("a", ".", "Left"). False when a name is unknown.
bool pushKey(const std::string& positionName, const std::string& keyName, bool down,
             bool repeat = false);
void pushFocus(bool gained);
// Text as the keyboard layout makes it (UTF-8, at most 31 bytes an event).
void pushText(const std::string& text);

// A virtual pad: mapped as a game controller (SDL's standard layout: button 0 south, 11..14
// the d-pad up, down, left, right; axis 0 and 1 the left stick), or a raw joystick with 2 axes,
// 8 buttons and a hat. Returns a handle, or -1 when SDL cannot make one.
int attachVirtualPad(bool mapped);
void setVirtualPadButton(int pad, int button, bool down);
void setVirtualPadAxis(int pad, int axis, float value);  // -1..1
void setVirtualPadHat(int pad, int dx, int dy);          // each -1, 0 or 1
void detachVirtualPad(int pad);

// The open window's pixels as last shown, 0xRRGGBB row by row (width 0 when none is open), and
// a resize of it as a user's drag would make.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
};
WindowPicture readWindow();
void resizeWindow(int width, int height);

// Every present of the open window from now on is read back, through its renderer, as it is
// about to be shown (any renderer: OpenGL's picture cannot be read from the window after the
// present); lastPresented gives the last one (width 0 when none).
void capturePresents(bool on);
WindowPicture lastPresented();
// SDL's name of the open window's renderer ("software", "opengl", ...), "" when none.
std::string rendererName();

}  // namespace quindle::sdltest
