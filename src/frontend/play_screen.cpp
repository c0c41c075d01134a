// The picture of a round in both layouts, its pause screen, and the result screen.
#include "frontend/play_screen.h"

#include "grid/grid_drawing.h"
#include "player/panel.h"

namespace quindle {

namespace {

constexpr int screenWidth = 640, screenHeight = 480;
// In single player only the upper half of the play-field picture shows, cut off here.
constexpr int singleFieldClipHeight = 345;
constexpr int backgroundGrey = 150;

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
constexpr int nameRowOffset = 16;  // the name's y is 2 * (nameRow + 16)
constexpr int nameLength = 3;

constexpr int pausedBannerX = 223, pausedBannerY = 232;
constexpr int pausedTitleX = 201, pausedTitleY = 177;
constexpr float musicStep = 0.1f;
constexpr int musicStepMs = 50;

namespace key {
constexpr int H = 72;
}

void drawBaseComposition(Game& game, bool runningRound) {
    Platform& p = game.platform;
    const AssetCatalogue& a = game.assets;
    const bool battle = game.battle();

    p.clearScreen();
    if (runningRound && game.fadeState == FadeIn) stepAnimCounter(game);
    if (game.save.backgroundOn == 1) {
        p.setDrawColour(backgroundGrey, backgroundGrey, backgroundGrey);
        p.setBlendMode(BlendMasked);
        p.tileImage(a.tilebag, game.backgroundOffsetX, game.backgroundOffsetY, 0);
    }
    p.setDrawColour(255, 255, 255);

    p.setViewport(0, 0, screenWidth, battle ? screenHeight : singleFieldClipHeight);
    p.drawImage(a.game, 0, 2 * game.layoutShift, 0);
    p.setViewport(0, 0, screenWidth, screenHeight);

    drawPlayerPanel(game, 1);
    drawGrid(game, 1);
    drawHeldBag(game, 1);

    if (battle) {
        drawPlayerPanel(game, 2);
        p.drawImage(a.planes, 2 * game.player(1).planeProgress, planeY[0], 0);
        p.drawImage(a.planes, 2 * game.player(2).planeProgress, planeY[1], 1);
    }

    p.setBlendMode(BlendAlpha);
    p.setDrawAlpha(frontOpacity);
    p.drawImage(a.front, frontX, 2 * (game.layoutShift + frontBaseRow), 0);
    p.setBlendMode(BlendMasked);
    p.setDrawAlpha(1.0f);

    if (battle) {
        drawGrid(game, 2);
        drawHeldBag(game, 2);
        p.setBlendMode(BlendAlpha);
        p.setDrawAlpha(frontOpacity);
        p.drawImage(a.front, frontX, frontP2Y, 1);
        p.setBlendMode(BlendMasked);
        p.setDrawAlpha(1.0f);
    }

    p.setBlendMode(BlendAlpha);
    p.drawImage(a.titlesmall, titleX, battle ? titleYBattle : titleYSingle, 0);
}

// The pause screen's picture: the round itself is not shown behind it.
void drawPauseFrame(Game& game) {
    Platform& p = game.platform;
    p.clearScreen();
    p.setBlendMode(BlendAlpha);
    p.drawImage(game.assets.winlose, pausedBannerX, pausedBannerY, BannerPaused);
    p.drawImage(game.assets.titlesmall, pausedTitleX, pausedTitleY, 0);
}

// Asks the resume keys in their order and stops at the first with a press, so the keys after
// it keep theirs; the press that resumes is used up here.
bool resumePressed(Platform& p) {
    for (int k : {key::H, vk::Escape, vk::Space, vk::Enter}) {
        if (p.keyHit(k) != 0) return true;
    }
    return false;
}

// Steps 2 to 6 of the pause, after its first frame has been shown.
void holdPause(Game& game) {
    Platform& p = game.platform;
    for (float v = game.musicVolume; v >= 0.0f; v -= musicStep) {
        p.setChannelVolume(game.musicChannel, v);
        p.delay(musicStepMs);
    }
    // Paced to the display, so a paused game sleeps instead of spinning.
    while (!resumePressed(p)) {
        drawPauseFrame(game);
        p.presentFrame(-1);
    }
    p.setBlendMode(BlendMasked);
    for (float v = -musicStep; v <= game.musicVolume; v += musicStep) {
        p.setChannelVolume(game.musicChannel, v);
    }
    // A fresh ticker drops the ticks that fell due while paused instead of running them in a
    // burst.
    p.stopTicker(game.roundTicker);
    game.roundTicker = p.createTicker(game.tickRate);
    game.pauseRequested = 0;
}

}  // namespace

void drawPlayScreen(Game& game) {
    Platform& p = game.platform;
    drawBaseComposition(game, true);
    p.setBlendMode(BlendMasked);

    const bool pausing = game.pauseRequested == 1;
    if (pausing) {
        // Pausing ends an opening fade-in.
        game.fadeLevel = 0.0f;
        drawPauseFrame(game);
        p.presentFrame(0);
    }

    p.setBlendMode(BlendAlpha);
    p.setDrawAlpha(game.fadeLevel);
    p.setDrawColour(0, 0, 0);
    if (game.fadeLevel > 0.0f) p.drawRect(0, 0, screenWidth, screenHeight);
    p.setBlendMode(BlendMasked);
    p.setDrawAlpha(1.0f);
    p.setDrawColour(255, 255, 255);

    if (pausing) holdPause(game);
}

void drawResultScreen(Game& game, int bannerP1, int bannerP2, const std::string& name, int nameRow,
                      NameCursor cursor) {
    Platform& p = game.platform;
    drawBaseComposition(game, false);

    if (bannerP1 >= 0) {
        p.drawImage(game.assets.winlose, bannerX, 2 * (game.layoutShift + bannerBaseRow), bannerP1);
    }
    if (bannerP2 >= 0 && game.battle()) {
        p.drawImage(game.assets.winlose, bannerX, bannerP2Y, bannerP2);
    }

    p.setBlendMode(BlendAlpha);
    p.setDrawAlpha(1.0f);
    if (nameRow > 0) {
        const int y = 2 * (nameRow + nameRowOffset);
        for (int i = 0; i < nameLength; ++i) {
            int cell = fullStopCell;
            if (i < static_cast<int>(name.size())) {
                const int code = static_cast<unsigned char>(name[static_cast<size_t>(i)]);
                if (code >= 'A' && code <= 'Z') cell = firstLetterCell + (code - 'A');
            } else if (cursor.shown && i == static_cast<int>(name.size())) {
                const char c = cursor.character;
                if (!cursor.lit || c == ' ') continue;
                if (c >= 'A' && c <= 'Z') cell = firstLetterCell + (c - 'A');
            }
            p.drawImage(game.assets.menufont, nameFirstX + nameStepX * i, y, cell);
        }
    }
    p.setBlendMode(BlendMasked);
    p.setDrawAlpha(1.0f);
}

}  // namespace quindle
