// The picture of a round in both layouts, its pause screen, the result screen, and the frame
// step around them.
#include "frontend/play_screen.h"

#include "game/screen.h"
#include "grid/grid_drawing.h"
#include "player/panel.h"

namespace quindle {

namespace {

// In single player only the upper half of the play-field picture shows, cut off here.
constexpr int singleFieldClipHeight = 345;
constexpr int backgroundGrey = 150;

// Index 0 is player 1's plane, index 1 player 2's. The cells are 26 pixels high, so planes level
// with each other share 20 rows, and player 2's, drawn later, covers player 1's there.
constexpr int planeY[2] = {241, 247};
constexpr int frontX = 260;
constexpr int frontBaseRow = 84;  // player 1's strip at y 2 * (layoutShift + 84)
constexpr int frontP2Y = 384;
constexpr float frontOpacity = 0.3f;

constexpr int titleX = 201;
constexpr int titleYSingle = 32, titleYBattle = 7;

constexpr int bannerX = 222;
constexpr int bannerBaseRow = 45;  // player 1's banner at y 2 * (layoutShift + 45)
constexpr int bannerP2Y = 306;

// The name row of the high-score entry: three large letters.
constexpr int nameFirstX = 297, nameStepX = 15;
constexpr int firstLetterCell = 10;  // cells 10..35 are A..Z
constexpr int fullStopCell = 36;
// Row 95 of a single-player entry gives y 222; the battle rows 45 and 153 give 122 and 338.
constexpr int nameRowOffset = 16;  // the name's y is 2 * (nameRow + 16)

constexpr int pausedBannerX = 223, pausedBannerY = 232;
constexpr int pausedTitleX = 201, pausedTitleY = 177;

// Paints back to front, so the order of calls decides what covers what. It ends in Alpha blending
// at full opacity: drawResultScreen draws its banners in that state, while drawPlayScreen switches
// back to Masked.
void drawBaseComposition(const Game& game, const RoundState& round) {
    Platform& p = game.platform;
    const AssetCatalogue& a = game.assets;
    const bool battle = round.battle();

    p.clearScreen();
    if (game.save.backgroundOn == 1) {
        p.setDrawColour(backgroundGrey, backgroundGrey, backgroundGrey);
        p.setBlendMode(BlendMode::Masked);
        p.tileImage(a.tilebag, round.backdrop.offsetX, round.backdrop.offsetY, 0);
    }
    // Back to white, or the backdrop's grey would tint the pictures that follow.
    p.setDrawColour(255, 255, 255);

    p.setViewport(0, 0, screenWidth, battle ? screenHeight : singleFieldClipHeight);
    p.drawImage(a.game, 0, 2 * round.layoutShift, 0);
    // The clip is for the field picture alone; left in place, it would cut off whatever a
    // single-player frame draws below 345.
    p.setViewport(0, 0, screenWidth, screenHeight);

    drawPlayerPanel(game, round, 1);
    drawGrid(game, round, 1);
    drawHeldBag(game, round, 1);

    if (battle) {
        drawPlayerPanel(game, round, 2);
        // Each step of progress moves a plane two pixels: progress 100 puts it at x 200.
        p.drawImage(a.planes, 2 * round.player(1).planeProgress, planeY[0], 0);
        p.drawImage(a.planes, 2 * round.player(2).planeProgress, planeY[1], 1);
    }

    // The strip goes over player 1's finished hold at 30% opacity, so the bags show through it.
    // Opacity then returns to 1, or all later drawing would be just as faint.
    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(frontOpacity);
    p.drawImage(a.front, frontX, 2 * (round.layoutShift + frontBaseRow), 0);
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);

    // Player 2's hold waits until here so that it lies over both planes.
    if (battle) {
        drawGrid(game, round, 2);
        drawHeldBag(game, round, 2);
        p.setBlendMode(BlendMode::Alpha);
        p.setDrawAlpha(frontOpacity);
        p.drawImage(a.front, frontX, frontP2Y, 1);
        p.setBlendMode(BlendMode::Masked);
        p.setDrawAlpha(1.0f);
    }

    p.setBlendMode(BlendMode::Alpha);
    p.drawImage(a.titlesmall, titleX, battle ? titleYBattle : titleYSingle, 0);
}

}  // namespace

// The pause screen's picture: the round itself is not shown behind it.
void drawPauseScreen(const Game& game) {
    Platform& p = game.platform;
    p.clearScreen();
    p.setBlendMode(BlendMode::Alpha);
    p.drawImage(game.assets.winlose, pausedBannerX, pausedBannerY, BannerPaused);
    p.drawImage(game.assets.titlesmall, pausedTitleX, pausedTitleY, 0);
}

void drawFadeOverlay(const Game& game, const RoundState& round) {
    Platform& p = game.platform;
    // The level is the opacity of the black: 1 hides the round, 0 leaves it clear. At 0 the
    // rectangle is skipped, but the drawing state is still reset for the caller.
    const float level = round.fadeLevel;
    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(level);
    p.setDrawColour(0, 0, 0);
    if (level > 0.0f) p.drawRect(0, 0, screenWidth, screenHeight);
    resetDrawingState(p);
}

void drawPlayScreen(const Game& game, const RoundState& round) {
    drawBaseComposition(game, round);
    game.platform.setBlendMode(BlendMode::Masked);
    if (round.pauseRequested != 1) drawFadeOverlay(game, round);
}

void beginFrame(Game& game, FrameKind kind) {
    RoundState& r = game.round;
    const bool running = kind == FrameKind::RunningRound;
    if (running && r.fadeState == FadeIn) stepAnimCounter(r);
    clampPanelNumbers(r.player(1));
    if (r.battle()) clampPanelNumbers(r.player(2));
    // Pausing ends an opening fade-in.
    if (running && r.pauseRequested == 1) r.fadeLevel = 0.0f;
}

void endFrame(Game& game) {
    // Runs after the drawing, since a shadow expired earlier would never be seen.
    expireShadows(game.round, 1);
    if (game.round.battle()) expireShadows(game.round, 2);
}

void showRoundFrame(Game& game) {
    beginFrame(game, FrameKind::RunningRound);
    drawPlayScreen(game, game.round);
    endFrame(game);
}

// A banner of -1 or a nameRow of 0 leaves that part out. In single player bannerP2 is ignored, so
// enterHighScore can pass one in either mode.
void drawResultScreen(const Game& game, const RoundState& round, int bannerP1, int bannerP2, const std::string& name,
                      int nameRow, NameCursor cursor) {
    Platform& p = game.platform;
    drawBaseComposition(game, round);

    if (bannerP1 >= 0) {
        const int y = 2 * (round.layoutShift + bannerBaseRow);
        p.drawImage(game.assets.winlose, bannerX, y, bannerP1);
    }
    if (bannerP2 >= 0 && round.battle()) {
        p.drawImage(game.assets.winlose, bannerX, bannerP2Y, bannerP2);
    }

    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(1.0f);
    if (nameRow > 0) {
        const int y = 2 * (nameRow + nameRowOffset);
        for (int i = 0; i < highScoreNameLength; ++i) {
            // The full stop stands for any place not yet typed and any character other than A to
            // Z, matching the stops enterHighScore pads a short name with. 'C' becomes cell 12.
            int cell = fullStopCell;
            if (i < static_cast<int>(name.size())) {
                const int code = static_cast<unsigned char>(name[static_cast<size_t>(i)]);
                if (code >= 'A' && code <= 'Z') cell = firstLetterCell + (code - 'A');
            } else if (cursor.shown && i == static_cast<int>(name.size())) {
                const char c = cursor.character;
                // Skipping the draw leaves a real gap; falling through would show a full stop, as
                // an offered '.' does.
                if (!cursor.lit || c == ' ') continue;
                if (c >= 'A' && c <= 'Z') cell = firstLetterCell + (c - 'A');
            }
            p.drawImage(game.assets.menufont, nameFirstX + nameStepX * i, y, cell);
        }
    }
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);
}

}  // namespace quindle
