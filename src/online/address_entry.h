// Typing the host's address: the entry screen of JOIN A GAME, and the line that draws an
// address with the two marks the font lacks.
#pragma once

#include <optional>
#include <string>

#include "game/game.h"

namespace quindle::online {

// Draws a line like drawText (x = -1 centres it), letters in upper case, with '-' and ':'
// drawn as small marks of their own: the font has neither. The caller sets the draw colour to
// the grey given (the marks need it by value; the platform cannot be asked for it). Leaves
// the drawing state as drawText does.
void drawAddressLine(const Game& game, const std::string& text, int x, int y, int grey = 255);

// The entry screen: letters, digits, '.', '-' and ':' as typed (whatever the keyboard's
// layout), Backspace to take one back, Enter to connect, Esc to go back (nullopt). Starts
// with the offered address, the one joined last. Returns an address parseJoinAddress takes.
std::optional<std::string> runAddressEntry(Game& game, const std::string& offered);

}  // namespace quindle::online
