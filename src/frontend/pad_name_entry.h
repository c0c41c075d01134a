// A high-score name entered with the entering player's joypad: up and down step the character
// offered, one button takes it, another deletes the last one, start ends the entry.
#pragma once

#include "frontend/play_screen.h"
#include "platform/platform.h"

namespace quindle {

// Buttons by the platform's numbering (SDL's game-controller layout).
namespace padbutton {
constexpr int Take = 0;    // the south face button, the round's throw button
constexpr int Delete = 1;  // the east face button, the usual "back"
constexpr int Start = 6;
}  // namespace padbutton

struct PadNameEntry {
    int port = -1;    // the entering player's pad; -1 when that player plays on keys
    int offered = 0;  // the character offered, an index into the entry's character set
    int held = 0;     // the stick or d-pad held: -1 up, +1 down, 0 centred
    int heldFrames = 0;
    bool waitForCentre = false;  // held since before the entry: steps only after a let-go
    int blinkFrame = 0;
};

// The entering player's pad by their control scheme; call after the entry's flushInput.
PadNameEntry startPadNameEntry(Platform& p, int controlScheme);

// A button press of this frame as the key it stands for (Backspace, or the character's key),
// or 0. Delete is asked before take, and a press not asked keeps for the next frame, as the
// keys do.
int takePadNameKey(Platform& p, PadNameEntry& entry);

// Once a frame: the stick steps the character offered, and the blink moves on.
void stepPadNameEntry(Platform& p, PadNameEntry& entry);

// The start button ends the entry as Enter does.
bool padEndsNameEntry(Platform& p, const PadNameEntry& entry);

NameCursor padNameCursor(const PadNameEntry& entry);

}  // namespace quindle
