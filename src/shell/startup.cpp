// Start-up (display questions, save data, assets, logo splash) and the main loop of runGame.
#include "shell/startup.h"

#include <cstdlib>
#include <string>

#include "frontend/menus.h"
#include "save/save_data.h"
#include "shell/round.h"

namespace quindle {

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int refreshHertz = 60;
constexpr int windowDepth = 0;
constexpr int fullScreenDepth16 = 16;
constexpr int fullScreenDepth32 = 32;

// The start-up questions go to the platform's message box, which shows UTF-8.
constexpr const char* questionNotice = "\xC2\xA9 2026 VELMARO";

constexpr int answerYes = 1;
constexpr int answerCancel = -1;

// The logo splash: an overlay that starts far above opaque, so the screen stays black for a
// while before the logo fades in, holds, and fades out again.
constexpr int logoX = 200;
constexpr int logoY = 170;
constexpr float splashOverlayStart = 4.0f;
constexpr float splashOverlayLowest = -4.0f;
constexpr float splashStep = 0.02f;
constexpr int splashBlackPauseMs = 1000;
enum SplashPhase { SplashFadeIn = 0, SplashFadeOut = 1, SplashDone = 2 };

std::string question(const char* lastLine) {
    const std::string cr = "\r";
    return std::string(appTitle) + cr + questionNotice + cr + studioWebAddress + cr + cr +
           lastLine;
}

// Ends the program: there is no fallback picture or sound for a file that cannot be used.
[[noreturn]] void assetFailed(Game& game, const std::string& path) {
    Platform& p = game.platform;
    std::string reason = p.lastError();
    if (reason.find(path) == std::string::npos) {
        reason = path + (reason.empty() ? std::string(": cannot be loaded") : ": " + reason);
    }
    p.showError(reason);
    p.endProgram(1);
    std::abort();  // not reached: endProgram does not return, unseen through a virtual call
}

ImageRef image(Game& game, const char* path) {
    const ImageRef ref = game.platform.loadImage(path);
    if (ref == 0) assetFailed(game, path);
    return ref;
}

ImageRef strip(Game& game, const char* path, int cellWidth, int cellHeight, int cells) {
    const ImageRef ref = game.platform.loadImageStrip(path, cellWidth, cellHeight, 0, cells);
    if (ref == 0) assetFailed(game, path);
    return ref;
}

SoundRef sound(Game& game, const char* path, int looping) {
    const SoundRef ref = game.platform.loadSound(path, looping);
    if (ref == 0) assetFailed(game, path);
    return ref;
}

// A skip press is a key or button with exactly one press pending; the search stops at the
// first that counts.
bool splashSkipPressed(Platform& p) {
    for (const int key : {vk::Escape, vk::Space, vk::Enter}) {
        if (p.keyHit(key) == 1) return true;
    }
    return p.joyHit(0, 0) == 1;
}

void resetDrawingState(Platform& p) {
    p.setBlendMode(BlendMasked);
    p.setDrawAlpha(1.0f);
    p.setDrawColour(255, 255, 255);
}

}  // namespace

void askDisplayMode(Game& game) {
    Platform& p = game.platform;
    const int fullScreen = p.askYesNoCancel(question("Full screen?"));
    if (fullScreen == answerCancel) p.endProgram(0);

    int depth = windowDepth;
    if (fullScreen == answerYes) {
        const int deep = p.askYesNoCancel(question("32 Bit colour depth?"));
        if (deep == answerCancel) p.endProgram(0);
        depth = deep == answerYes ? fullScreenDepth32 : fullScreenDepth16;
    }
    if (!p.openGraphics(screenWidth, screenHeight, depth, refreshHertz)) {
        p.showError("Quindle could not open its display: " + p.lastError());
        p.endProgram(1);
    }
    if (depth != windowDepth) p.hidePointer();

    resetDrawingState(p);
    p.setClearColour(0, 0, 0);
    // Both buffers black before anything else is shown.
    for (int i = 0; i < 2; ++i) {
        p.clearScreen();
        p.presentFrame(-1);
    }
    // Fixes joypad ports 0 and 1 as the first and second pad found; the count itself is not
    // needed, since a scheme without its pad simply reads no input.
    p.countJoypads();
}

void loadAssets(Game& game) {
    Platform& p = game.platform;
    AssetCatalogue& a = game.assets;

    p.setMaskColour(0, 255, 0);
    a.logo = image(game, "Graphics/velmaro.png");
    a.game = image(game, "Graphics/game.png");
    a.tilebag = image(game, "Graphics/tilebag.png");
    a.titlesmall = image(game, "Graphics/titlesmall.png");
    a.title = image(game, "Graphics/title.png");
    a.hudtext = strip(game, "Graphics/hudtext.png", 49, 9, 8);
    a.energy = strip(game, "Graphics/energy.png", 1, 10, 2);
    a.planes = strip(game, "Graphics/planes.png", 17, 26, 2);

    p.setMaskColour(96, 0, 184);
    a.bags = strip(game, "Graphics/bags.png", 90, 42, 12);
    a.records = image(game, "Graphics/records.png");

    p.setMaskColour(0, 0, 0);
    a.winlose = strip(game, "Graphics/winlose.png", 194, 12, 8);
    a.weights = strip(game, "Graphics/weights.png", 84, 12, 7);
    a.bgm = sound(game, "Audio/bgm.ogg", 1);
    a.combo = sound(game, "Audio/combo.ogg", 0);
    a.land = sound(game, "Audio/land.ogg", 0);
    a.throwSound = sound(game, "Audio/throw.ogg", 0);
    a.plane = sound(game, "Audio/plane.ogg", 0);
    a.end = sound(game, "Audio/end.ogg", 0);
    a.menu = sound(game, "Audio/menu.ogg", 0);
    a.forward = sound(game, "Audio/forward.ogg", 0);
    a.back = sound(game, "Audio/back.ogg", 0);
    a.menufont = strip(game, "Graphics/menufont.png", 16, 14, 37);
    a.menufontsmall = strip(game, "Graphics/menufontsmall.png", 14, 10, 37);
    a.copysign = image(game, "Graphics/copysign.png");
    a.front = strip(game, "Graphics/front.png", 273, 2, 2);
}

void showSplash(Game& game) {
    Platform& p = game.platform;
    float overlay = splashOverlayStart;
    int phase = SplashFadeIn;

    while (phase != SplashDone) {
        p.clearScreen();
        resetDrawingState(p);
        p.drawImage(game.assets.logo, logoX, logoY, 0);

        if (phase == SplashFadeIn) {
            overlay -= splashStep;
            if (overlay < splashOverlayLowest) {
                overlay = 0.0f;
                phase = SplashFadeOut;
            }
        } else {
            overlay += splashStep;
            if (overlay > 1.0f) {
                overlay = 1.0f;
                phase = SplashDone;
            }
        }

        // The platform clamps the overlay to 0..1: above 1 it is plain black, below 0 absent.
        p.setBlendMode(BlendAlpha);
        p.setDrawAlpha(overlay);
        p.setDrawColour(0, 0, 0);
        p.drawRect(0, 0, screenWidth, screenHeight);
        p.presentFrame(-1);

        // Only while the logo is fully shown does a press cut the hold short; earlier presses
        // are used up and ignored.
        if (splashSkipPressed(p) && phase == SplashFadeIn && overlay <= 0.0f) {
            overlay = 0.0f;
            phase = SplashFadeOut;
        }
    }

    resetDrawingState(p);
    p.clearScreen();
    p.presentFrame(-1);
    p.delay(splashBlackPauseMs);
    // Presses made during the splash must not reach the title screen.
    p.flushInput();
}

void runGame(Game& game) {
    Platform& p = game.platform;
    p.setAppTitle(appTitle);
    askDisplayMode(game);
    p.seedRandom(static_cast<uint32_t>(p.millisecs()));
    loadSaveData(game);
    loadAssets(game);
    showSplash(game);

    // The two holds and their match masks live for the whole run; rounds fill them.
    for (auto& grid : game.grids) grid.fill(0);
    for (auto& mask : game.masks) mask.fill(0);

    // Reserved channels, so the music and cue references are valid before any sound plays.
    game.musicChannel = p.allocChannel();
    game.player(1).cueChannel = p.allocChannel();
    game.player(2).cueChannel = p.allocChannel();

    p.flushInput();

    for (;;) {
        // The pointer shows over a window on the menus and keeps out of the way in a round.
        p.showPointer();
        if (runMenus(game) == -1) {
            writeSaveData(game);
            p.endProgram(0);
        }
        p.hidePointer();
        setUpRound(game);
        playRound(game);
        finishRound(game);
    }
}

}  // namespace quindle
