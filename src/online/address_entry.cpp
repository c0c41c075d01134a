// The address entry screen over the menus' backdrop, and addresses drawn with their marks.
#include "online/address_entry.h"

#include <cctype>

#include "frontend/menus.h"
#include "frontend/text.h"
#include "game/screen.h"
#include "online/net_address.h"

namespace quindle::online {

namespace {

constexpr int centred = -1;
constexpr int advance = 8;  // the font's pen moves this far for every character
constexpr int white = 255;
constexpr int promptY = 334;
constexpr int entryY = 358;
constexpr int complaintY = 382;
constexpr int complaintStep = 12;
constexpr int helpY = 406;
// The marks sit where the font's glyphs do: a dash across the middle, a colon's two dots.
constexpr int dashX = 1, dashY = 4, dashWidth = 6, dashHeight = 2;
constexpr int dotX = 2, dotTopY = 2, dotBottomY = 7, dotSize = 2;
// The cursor: a bar under the next character, blinking every half second.
constexpr int cursorY = 11, cursorWidth = 7, cursorHeight = 1;
constexpr int blinkFrames = 30;
constexpr int complaintFrames = 120;

struct DrawTint {
    int r, g, b;
};

int lineStart(const std::string& text, int x) {
    return x == centred ? centred + (screenWidth - advance * static_cast<int>(text.size())) / 2 : x;
}

// A mark in the draw colour with a dark edge all round, as the font's glyphs have.
void drawMarkPart(Platform& p, int x, int y, int width, int height, const DrawTint& tint) {
    p.setDrawColour(0, 0, 0);
    p.drawRect(x - 1, y - 1, width + 2, height + 2);
    p.setDrawColour(tint.r, tint.g, tint.b);
    p.drawRect(x, y, width, height);
}

void drawMark(Platform& p, char mark, int x, int y, const DrawTint& tint) {
    p.setBlendMode(BlendMode::Solid);
    if (mark == '-') {
        drawMarkPart(p, x + dashX, y + dashY, dashWidth, dashHeight, tint);
    } else {
        drawMarkPart(p, x + dotX, y + dotTopY, dotSize, dotSize, tint);
        drawMarkPart(p, x + dotX, y + dotBottomY, dotSize, dotSize, tint);
    }
    p.setBlendMode(BlendMode::Masked);
}

}  // namespace

void drawAddressLine(const Game& game, const std::string& text, int x, int y, int grey) {
    Platform& p = game.platform;
    const DrawTint tint{grey, grey, grey};
    const int start = lineStart(text, x);
    // Runs between the marks go through drawText, which stays as it is.
    std::string run;
    int runStart = start;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        const int at = start + advance * static_cast<int>(i);
        if (c == '-' || c == ':' || c == '\0') {
            if (!run.empty()) drawText(game, run, runStart, y);
            run.clear();
            runStart = at + advance;
            if (c != '\0') drawMark(p, c, at, y, tint);
        } else {
            run += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
}

std::optional<std::string> runAddressEntry(Game& game, const std::string& offered) {
    Platform& p = game.platform;
    std::string text = offered;
    int frame = 0;
    int complaint = 0;  // frames left of "THAT IS NO ADDRESS" and what is wrong
    std::string wrong;
    p.flushInput();
    p.startTextInput();
    std::optional<std::string> result;
    for (;;) {
        for (const char c : p.takeTypedText()) {
            if (addressCharacter(c) && text.size() < longestAddress) {
                text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        for (int n = p.keyHit(vk::Backspace); n > 0 && !text.empty(); --n) text.pop_back();
        if (p.keyHit(vk::Escape) == 1) {
            p.playSound(game.assets.back);
            break;
        }
        if (p.keyHit(vk::Enter) == 1) {
            if (parseJoinAddress(text, defaultOnlinePort)) {
                p.playSound(game.assets.forward);
                result = text;
                break;
            }
            p.playSound(game.assets.back);
            complaint = complaintFrames;
            wrong = addressProblem(text);
        }

        stepBackgroundDrift(game);
        drawTitleBackdrop(game, 1.0f);
        p.setDrawColour(white, white, white);
        drawText(game, "TYPE THE ADDRESS OF THE HOST", centred, promptY);
        drawAddressLine(game, text, centred, entryY);
        if (frame / blinkFrames % 2 == 0) {
            // Under the place of the next character.
            const int x = lineStart(text, centred) + advance * static_cast<int>(text.size());
            p.setBlendMode(BlendMode::Solid);
            p.drawRect(x, entryY + cursorY, cursorWidth, cursorHeight);
            p.setBlendMode(BlendMode::Masked);
        }
        if (complaint > 0) {
            --complaint;
            drawText(game, "THAT IS NO ADDRESS", centred, complaintY);
            drawText(game, wrong, centred, complaintY + complaintStep);
        }
        drawText(game, "ENTER TO CONNECT. ESC TO GO BACK", centred, helpY);
        p.presentFrame(Present::Paced);
        ++frame;
    }
    p.stopTextInput();
    p.flushInput();
    return result;
}

}  // namespace quindle::online
