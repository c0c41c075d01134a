// One line of text in the small bitmap font: digits, letters, full stop and the copyright sign.
#include "frontend/text.h"

#include <cstdint>

#include "game/screen.h"

namespace quindle {

namespace {

constexpr int centred = -1;  // x that asks for the line to be centred
constexpr int advance = 8;   // pen step per character; the 14-pixel cells overlap
constexpr int firstLetterCell = 10;
constexpr int fullStopCell = 36;
constexpr int lastCell = 36;
constexpr int fullStopCode = 46;
constexpr int copyrightCode = 169;

}  // namespace

void drawText(const Game& game, const std::string& text, int x, int y) {
    Platform& p = game.platform;
    p.setBlendMode(BlendMode::Alpha);

    int64_t offset = 0;
    if (x == centred) {
        // Integer division truncates toward zero, so a line is one pixel left of the exact
        // centre, and a line wider than the screen starts left of its edge and is clipped.
        offset = (screenWidth - advance * static_cast<int64_t>(text.size())) / 2;
    }
    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        const int pen = static_cast<int>(x + offset);
        // The font holds digits then letters; the codes between them (58..64) and '[' (91)
        // fall on cells of their own by the same rule, as the artwork has always drawn them.
        const int cell = (c >= '0' && c <= '9') ? c - '0' : c - ('A' - firstLetterCell);
        if (cell >= 0 && cell <= lastCell) {
            p.drawImage(game.assets.menufontsmall, pen, y, cell);
        }
        if (c == fullStopCode) {
            p.drawImage(game.assets.menufontsmall, pen, y, fullStopCell);
        }
        if (c == copyrightCode) {
            p.drawImage(game.assets.copysign, pen, y, 0);
        }
        offset += advance;
    }

    p.setBlendMode(BlendMode::Masked);
}

}  // namespace quindle
