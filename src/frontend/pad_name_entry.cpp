// The joypad's part of the high-score entry.
#include "frontend/pad_name_entry.h"

namespace quindle {

namespace {

// In the order up steps through them; down goes back, and both wrap round.
constexpr char offeredCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ. ";
constexpr int offeredCount = sizeof offeredCharacters - 1;

// The platform shows the d-pad as the stick's axes, so both step the same way. A push steps at
// once; held, it steps again after 400 ms and then ten times a second, like a key's auto-repeat
// (counted in the entry's 60 Hz frames).
constexpr float axisPushed = 0.5f;
constexpr int repeatDelayFrames = 24;
constexpr int repeatEveryFrames = 6;

// The offered character is drawn for 16 frames and left out for 16, about two blinks a second;
// each step starts a lit half, so the new character shows at once.
constexpr int blinkHalfFrames = 16;

int direction(Platform& p, int port) {
    const float y = p.joyAxisY(port);
    return y < -axisPushed ? -1 : y > axisPushed ? 1 : 0;
}

int keyFor(char c) {
    if (c == ' ') return vk::Space;
    if (c == '.') return vk::FullStop;
    return c;  // the letters' key codes are their upper-case characters
}

}  // namespace

PadNameEntry startPadNameEntry(Platform& p, int controlScheme) {
    PadNameEntry entry;
    if (controlScheme == SchemeJoypad1) entry.port = 0;
    if (controlScheme == SchemeJoypad2) entry.port = 1;
    if (entry.port >= 0) {
        entry.held = direction(p, entry.port);
        entry.waitForCentre = entry.held != 0;
    }
    return entry;
}

int takePadNameKey(Platform& p, PadNameEntry& entry) {
    if (entry.port < 0) return 0;
    int key = 0;
    if (p.joyHit(padbutton::Delete, entry.port) != 0) {
        key = vk::Backspace;
    } else if (p.joyHit(padbutton::Take, entry.port) != 0) {
        key = keyFor(offeredCharacters[entry.offered]);
    }
    // The offered character moves to the name's next place: show it there at once.
    if (key != 0) entry.blinkFrame = 0;
    return key;
}

void stepPadNameEntry(Platform& p, PadNameEntry& entry) {
    if (entry.port < 0) return;
    ++entry.blinkFrame;
    const int now = direction(p, entry.port);
    if (now != entry.held) {
        entry.held = now;
        entry.heldFrames = 0;
        entry.waitForCentre = false;
    } else {
        ++entry.heldFrames;
    }
    if (now == 0 || entry.waitForCentre) return;
    const bool step =
        entry.heldFrames == 0 || (entry.heldFrames >= repeatDelayFrames &&
                                  (entry.heldFrames - repeatDelayFrames) % repeatEveryFrames == 0);
    if (!step) return;
    // Up goes forward through the alphabet, as on an arcade machine's name entry.
    entry.offered = (entry.offered - now + offeredCount) % offeredCount;
    entry.blinkFrame = 0;
}

bool padEndsNameEntry(Platform& p, const PadNameEntry& entry) {
    return entry.port >= 0 && p.joyHit(padbutton::Start, entry.port) != 0;
}

NameCursor padNameCursor(const PadNameEntry& entry) {
    NameCursor cursor;
    cursor.shown = entry.port >= 0;
    cursor.lit = (entry.blinkFrame / blinkHalfFrames) % 2 == 0;
    cursor.character = offeredCharacters[entry.offered];
    return cursor;
}

}  // namespace quindle
