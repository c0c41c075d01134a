// The picture of a round, its pause screen, and the result screen; and the frame step, what
// showing one of those frames changes in the round.
#pragma once
#include <string>
#include "game/game.h"
namespace quindle {
enum ResultBanner : int {
    NoBanner = -1,
    BannerWin = 0,
    BannerLose = 1,
    BannerPaused = 4,
    BannerGameOver = 5,
    BannerDraw = 6,
    BannerHighScore = 7,
};

// The character a joypad player is choosing, at the name's next place: drawn while lit, that
// place left empty in the dark half of the blink (a space offered is a steady gap).
struct NameCursor {
    bool shown = false;
    bool lit = false;
    char character = 'A';
};

// Drawing only reads the game.
// The running round under its fade. While a pause is asked the fade is left to the pause,
// which lays it over its own first frame.
void drawPlayScreen(const Game& game, const RoundState& round);
void drawPauseScreen(const Game& game);
void drawFadeOverlay(const Game& game, const RoundState& round);
void drawResultScreen(const Game& game, const RoundState& round, int bannerP1, int bannerP2, const std::string& name,
                      int nameRow, NameCursor cursor = {});

// The frame step of a local round (game.round), in its fixed order around a frame's drawing. Before: while a running round
// fades in the blink counter moves on, the panels' numbers are held to what they can show,
// and asking for a pause ends the fade-in. After: the landing shadows just shown are gone.
enum class FrameKind { RunningRound, Result };
void beginFrame(Game& game, FrameKind kind);
void endFrame(Game& game);
// beginFrame, drawPlayScreen, endFrame: one frame of a running round, as the round loop and
// the trace tool show it.
void showRoundFrame(Game& game);
}  // namespace quindle
