// Start-up (display questions, save data, assets, logo splash) and the main loop of runGame.
#include "shell/startup.h"

#include <cstdlib>
#include <string>

#include "frontend/menus.h"
#include "frontend/text.h"
#include "game/asset_list.h"
#if QUINDLE_ONLINE
#include "online/meeting_setting.h"
#include "online/online_battle.h"
#include "online/online_round.h"
#endif
#include "game/screen.h"
#include "online/replay_file.h"
#include "online/replay_list.h"
#include "online/replay_viewer.h"
#include "save/save_data.h"
#include "shell/command_line.h"
#include "shell/round.h"

namespace quindle {

namespace {

constexpr int refreshHertz = 60;
constexpr int windowDepth = 0;
constexpr int fullScreenDepth16 = 16;
constexpr int fullScreenDepth32 = 32;

// The start-up questions go to the platform's message box, which shows UTF-8.
constexpr const char* questionNotice = "\xC2\xA9 2026 VELMARO";

constexpr int answerYes = 1;
constexpr int answerCancel = -1;
constexpr int answerCannotAsk = askNotShown;

// The logo splash: an overlay that starts far above opaque, so the screen stays black for a
// while before the logo fades in, holds, and fades out again.
constexpr int logoX = 200;
constexpr int logoY = 170;
constexpr float splashOverlayStart = 4.0f;
constexpr float splashOverlayLowest = -4.0f;
constexpr float splashStep = 0.02f;
constexpr int splashBlackPauseMs = 1000;
enum SplashPhase { SplashFadeIn = 0, SplashFadeOut = 1, SplashDone = 2 };

// The farewell where the picture outlives the program: one centred line in the small font.
constexpr const char* farewellText = "THANKS FOR PLAYING. RELOAD TO PLAY AGAIN";
constexpr int farewellY = 235;

std::string question(const char* lastLine) {
    const std::string cr = "\r";
    return std::string(appTitle) + cr + questionNotice + cr + studioWebAddress + cr + cr + lastLine;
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

// A picture's mask colour is set only where it differs from the one before.
void loadPicture(Game& game, const PictureFile& file, const MaskColour*& mask) {
    Platform& p = game.platform;
    if (mask == nullptr || mask->r != file.mask.r || mask->g != file.mask.g ||
        mask->b != file.mask.b) {
        p.setMaskColour(file.mask.r, file.mask.g, file.mask.b);
    }
    mask = &file.mask;
    const std::string path = game.launch.dataFolder + "Graphics/" + file.name + ".png";
    // A picture of one frame is loaded whole; a strip is cut into its cells.
    const ImageRef ref = file.cellWidth == 0 ? p.loadImage(path)
                                             : p.loadImageStrip(path, file.cellWidth,
                                                                file.cellHeight, 0, file.cells);
    if (ref == 0) assetFailed(game, path);
    game.assets.*file.ref = ref;
}

void loadSoundFile(Game& game, const SoundFile& file) {
    const std::string path = game.launch.dataFolder + "Audio/" + file.name + ".ogg";
    const SoundRef ref = game.platform.loadSound(path, file.looping);
    if (ref == 0) assetFailed(game, path);
    game.assets.*file.ref = ref;
}

// A skip press is a key or button with exactly one press pending; the search stops at the
// first that counts.
bool splashSkipPressed(Platform& p) {
    for (const int key : {vk::Escape, vk::Space, vk::Enter}) {
        if (p.keyHit(key) == 1) return true;
    }
    return p.joyHit(0, 0) == 1;
}

// A box that cannot be shown at all means there is no display to play on: that is a failure,
// unlike the player's Cancel.
int ask(Platform& p, const char* lastLine) {
    const int answer = p.askYesNoCancel(question(lastLine));
    if (answer == answerCannotAsk) {
        p.showError("cannot ask the start-up question: " + p.lastError());
        p.endProgram(1);
    }
    return answer;
}

// An online battle, from the menus or the command line; back to the title when it is over.
void runOnline(Game& game, bool host, bool addressGiven) {
#if QUINDLE_ONLINE
    OnlineSettings settings = game.launch.online;
    // From the menus the address is asked for.
    if (!addressGiven) settings.joinAddress.clear();
    // The command line's server, else the settings file's.
    if (settings.meetingServer.empty()) {
        if (const auto server = online::readMeetingServerSetting(game.platform, settings.settingsPath)) {
            settings.meetingServer = server->host + ":" + std::to_string(server->port);
        }
    }
    online::runOnlineBattle(game, host ? online::OnlineRole::Host : online::OnlineRole::Guest,
                            settings, online::playOnlineRounds);
#else
    (void)game;
    (void)host;
    (void)addressGiven;
#endif
}

}  // namespace

void askDisplayMode(Game& game) {
    Platform& p = game.platform;
    // A display chosen on the command line is opened without asking.
    int depth = game.launch.displayDepth;
    if (depth < 0) {
        const int fullScreen = ask(p, "Full screen?");
        if (fullScreen == answerCancel) p.endProgram(0);
        depth = windowDepth;
        if (fullScreen == answerYes) {
            const int deep = ask(p, "32 Bit colour depth?");
            if (deep == answerCancel) p.endProgram(0);
            depth = deep == answerYes ? fullScreenDepth32 : fullScreenDepth16;
        }
    }
    if (!p.openGraphics(screenWidth, screenHeight, depth, refreshHertz)) {
        p.showError("cannot open the display: " + p.lastError());
        p.endProgram(1);
    }
    if (depth != windowDepth) p.hidePointer();

    resetDrawingState(p);
    p.setClearColour(0, 0, 0);
    // Both buffers black before anything else is shown.
    for (int i = 0; i < 2; ++i) {
        p.clearScreen();
        p.presentFrame(Present::Paced);
    }
    // Fixes joypad ports 0 and 1 as the first and second pad found; the count itself is not
    // needed, since a scheme without its pad simply reads no input.
    p.countJoypads();
}

void loadAssets(Game& game) {
    const MaskColour* mask = nullptr;
    for (size_t i = 0; i < picturesBeforeSounds; ++i) loadPicture(game, pictureFiles[i], mask);
    for (const SoundFile& file : soundFiles) loadSoundFile(game, file);
    for (size_t i = picturesBeforeSounds; i < pictureFiles.size(); ++i) {
        loadPicture(game, pictureFiles[i], mask);
    }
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
        p.setBlendMode(BlendMode::Alpha);
        p.setDrawAlpha(overlay);
        p.setDrawColour(0, 0, 0);
        p.drawRect(0, 0, screenWidth, screenHeight);
        p.presentFrame(Present::Paced);

        // Only while the logo is fully shown does a press cut the hold short; earlier presses
        // are used up and ignored.
        if (splashSkipPressed(p) && phase == SplashFadeIn && overlay <= 0.0f) {
            overlay = 0.0f;
            phase = SplashFadeOut;
        }
    }

    resetDrawingState(p);
    p.clearScreen();
    p.presentFrame(Present::Paced);
    p.delay(splashBlackPauseMs);
    // Presses made during the splash must not reach the title screen.
    p.flushInput();
}

std::string checkReplayFile(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > online::maxReplayBytes) return "too large to be a Quindle replay";
    const online::ReadReplay read = online::decodeReplay(bytes.data(), bytes.size(), gameVersion());
    if (!read.replay) return read.problem;
    return online::playReplay(*read.replay);
}

void runReplay(Game& game, const std::vector<uint8_t>& bytes) {
    Platform& p = game.platform;
    const online::ReadReplay read = online::decodeReplay(bytes.data(), bytes.size(), gameVersion());
    if (!read.replay) {
        p.showError(read.problem);
        p.endProgram(1);
    }
    p.setAppTitle(appTitle);
    if (game.launch.displayDepth < 0) game.launch.displayDepth = windowDepth;
    askDisplayMode(game);
    loadAssets(game);
    p.hidePointer();
    online::showReplay(game, *read.replay);
    p.endProgram(0);
    std::abort();  // not reached: endProgram does not return, unseen through a virtual call
}

void showFarewell(Game& game) {
    Platform& p = game.platform;
    resetDrawingState(p);
    p.clearScreen();
    drawText(game, farewellText, -1, farewellY);
    p.presentFrame(Present::Now);
}

void runGame(Game& game) {
    Platform& p = game.platform;
    p.setAppTitle(appTitle);
    askDisplayMode(game);
    p.seedRandom(static_cast<uint32_t>(p.millisecs()));
    loadSaveData(game);
    p.whenLeftWithoutQuitting([&game] { writeSaveData(game); });
    loadAssets(game);
    showSplash(game);

    // Reserved channels, so the music and cue references are valid before any sound plays.
    game.musicChannel = p.allocChannel();
    game.cueChannel(1) = p.allocChannel();
    game.cueChannel(2) = p.allocChannel();

    p.flushInput();

    // An online battle asked for on the command line comes in place of the first title.
    OnlineStart fromCommandLine = game.launch.online.start;
    MenuEntry entry = MenuEntry::Title;
    for (;;) {
        // The pointer shows over a window on the menus and keeps out of the way in a round.
        p.showPointer();
        MenuResult choice = fromCommandLine == OnlineStart::Host   ? MenuResult::HostOnline
                            : fromCommandLine == OnlineStart::Join ? MenuResult::JoinOnline
                                                                   : runMenus(game, entry);
        entry = MenuEntry::Title;
        const bool addressGiven = fromCommandLine == OnlineStart::Join;
        fromCommandLine = OnlineStart::None;
        if (choice == MenuResult::Quit) {
            writeSaveData(game);
            if (p.keepsPictureAfterQuit()) showFarewell(game);
            p.endProgram(0);
        }
        switch (choice) {
            case MenuResult::Quit:
                break;
            case MenuResult::StartRound:
                p.hidePointer();
                setUpRound(game);
                playRound(game);
                finishRound(game);
                break;
            case MenuResult::HostOnline:
            case MenuResult::JoinOnline:
                runOnline(game, choice == MenuResult::HostOnline, addressGiven);
                break;
            case MenuResult::WatchReplays:
                online::runReplayList(game);
                entry = MenuEntry::Replays;
                break;
        }
    }
}

}  // namespace quindle
