// One line of text in the small bitmap font.
#pragma once
#include <string>
#include "game/game.h"
namespace quindle {
// x = -1 centres the line on the screen. Characters are taken by code (169 is the copyright
// sign). Tinted with the current draw colour; leaves the blend mode at BlendMode::Masked.
void drawText(const Game& game, const std::string& text, int x, int y);
}  // namespace quindle
