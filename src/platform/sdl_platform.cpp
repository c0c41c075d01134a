// The real platform: SDL's services put together behind the game's contract. Each service
// lives in its own file: the display (sdl_video), input and joypads (sdl_input, sdl_joypads,
// sdl_keymap), sound (sdl_audio), time (sdl_clock), the message boxes (sdl_message_box); the
// files and assets are shared with the headless platform (game_files).
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/game_files.h"
#include "platform/net_addresses.h"
#include "platform/pcg_random.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_input.h"
#include "platform/sdl_message_box.h"
#include "platform/sdl_video.h"
#include "platform/web_page.h"

namespace quindle {

namespace {

// Presents, waits and questions for input look at the display itself only when it was last
// asked longer ago than this (so always after a sleep): a frame asks for input a dozen times,
// and each look at the display is a round of system calls.
constexpr auto queryPumpInterval = std::chrono::milliseconds(2);

class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(bool verbose);
    ~SdlPlatform() override;

    bool openGraphics(int width, int height, int depth, int hertz) override;
    void presentFrame(Present mode) override;
    void clearScreen() override {
        video_.markDrawn();
        canvas().clear();
    }
    void setClearColour(int r, int g, int b) override { canvas().setClearColour(r, g, b); }
    void setDrawColour(int r, int g, int b) override { canvas().setDrawColour(r, g, b); }
    void setDrawAlpha(float opacity) override { canvas().setDrawAlpha(opacity); }
    void setBlendMode(BlendMode mode) override { canvas().setBlendMode(mode); }
    void setViewport(int x, int y, int w, int h) override { canvas().setViewport(x, y, w, h); }
    void drawImage(ImageRef image, int x, int y, int frame) override {
        video_.markDrawn();
        canvas().drawImage(image, x, y, frame);
    }
    void tileImage(ImageRef image, int x, int y, int frame) override {
        video_.markDrawn();
        canvas().tileImage(image, x, y, frame);
    }
    void drawRect(int x, int y, int w, int h) override {
        video_.markDrawn();
        canvas().drawRect(x, y, w, h);
    }
    void setMaskColour(int r, int g, int b) override { files_.setMaskColour(r, g, b); }
    ImageRef loadImage(const std::string& path) override { return files_.loadImage(path); }
    ImageRef loadImageStrip(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                            int cellCount) override {
        return files_.loadImageStrip(path, cellWidth, cellHeight, firstCell, cellCount);
    }
    void hidePointer() override { video_.setPointerWanted(false); }
    void showPointer() override { video_.setPointerWanted(true); }
    void setAppTitle(const std::string& text) override { video_.setTitle(text); }

    int keyHit(int keyCode) override {
        takeQueuedEvents();
        return input_.state().takeKeyHits(keyCode);
    }
    int keyDown(int keyCode) override {
        takeQueuedEvents();
        return input_.state().keyHeld(keyCode);
    }
    void flushInput() override {
        pumpEvents();  // everything up to now is forgotten, even what the display still holds
        input_.state().flush();
    }
    int joyHit(int button, int port) override {
        takeQueuedEvents();
        return input_.state().takeButtonHits(port, button);
    }
    float joyAxisX(int port) override {
        takeQueuedEvents();
        return input_.axisX(port);
    }
    float joyAxisY(int port) override {
        takeQueuedEvents();
        return input_.axisY(port);
    }
    int countJoypads() override {
        takeQueuedEvents();
        return input_.countJoypads();
    }
    void startTextInput() override {
        SDL_StartTextInput();
        input_.state().setTextInput(true);
    }
    void stopTextInput() override {
        SDL_StopTextInput();
        input_.state().setTextInput(false);
    }
    std::string takeTypedText() override {
        takeQueuedEvents();
        return input_.state().takeTyped();
    }

    SoundRef loadSound(const std::string& path, int looping) override {
        return files_.loadSound(path, looping);
    }
    ChannelRef playSound(SoundRef sound) override {
        auto data = files_.sound(sound);
        return data ? audio_.play(std::move(data)) : 0;
    }
    ChannelRef allocChannel() override { return audio_.allocate(); }
    void stopChannel(ChannelRef channel) override { audio_.stop(channel); }
    void setChannelVolume(ChannelRef channel, float volume) override {
        audio_.setVolume(channel, volume);
    }
    void setChannelPan(ChannelRef channel, float pan) override { audio_.setPan(channel, pan); }

    int64_t millisecs() override { return SdlClock::millisecs(); }
    void delay(int milliseconds) override { clock_.delay(milliseconds); }
    TickerRef createTicker(int hertz) override {
#ifdef __EMSCRIPTEN__
        pauseOnNextTick_ = pageHidden_;  // a fresh ticker (a new round, a resume) starts afresh
        web::roundRunning(++runningTickers_ > 0);
#endif
        return clock_.createTicker(hertz);
    }
    int waitTicker(TickerRef ticker) override;
    void stopTicker(TickerRef ticker) override {
        clock_.stopTicker(ticker);
#ifdef __EMSCRIPTEN__
        if (runningTickers_ > 0) web::roundRunning(--runningTickers_ > 0);
#endif
    }
    int randomInt(int lo, int hi) override { return random_.between(lo, hi); }
    void seedRandom(uint32_t seed) override { random_.seed32(seed); }

    bool isRegularFile(const std::string& path) override { return files_.isRegularFile(path); }
    std::optional<std::vector<uint8_t>> readFile(const std::string& path,
                                                 size_t maxBytes = SIZE_MAX) override {
        return files_.readFile(path, maxBytes);
    }
    bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override {
        const bool written = files_.writeFileAtomic(path, bytes);
#ifdef __EMSCRIPTEN__
        if (written) web::saveWritten();
#endif
        return written;
    }

    int askYesNoCancel(const std::string& text) override;
    void showError(const std::string& text) override;
    std::unique_ptr<NetLink> openNetLink() override { return createUdpLink(); }
    std::vector<std::string> localAddresses() override { return thisMachineIpv4Addresses(); }
    [[noreturn]] void endProgram(int status) override;
#ifdef __EMSCRIPTEN__
    bool keepsPictureAfterQuit() const override { return true; }
    void whenLeftWithoutQuitting(std::function<void()> writeSave) override {
        web::whenLeft(std::move(writeSave));
    }
#endif
    std::string lastError() const override { return lastError_; }

private:
    Canvas& canvas() { return video_.canvas(); }
    // Takes in every pending event, the display's own included.
    void pumpEvents();
    // What SDL holds already (events pushed to its queue, the joypads' latest changes), and the
    // display's own events when it was last asked a while ago: the game's every look at input,
    // wait and present does this.
    void takeQueuedEvents();
    void takeEvent(const SDL_Event& e);
    void closeAll();

    bool verbose_;
    std::string lastError_;
    SdlVideo video_;
    SdlInput input_;
    SdlAudio audio_;
    SdlClock clock_{[this] { takeQueuedEvents(); }};
    SdlClock::Clock::time_point lastPump_{};
    GameFiles files_{video_.canvas(), lastError_};
    Pcg32 random_;
#ifdef __EMSCRIPTEN__
    // The page's tab is hidden; a round's next tick pauses it (the browser hardly runs a hidden
    // page, so its ticks would otherwise come back in one burst).
    bool pageHidden_ = false;
    bool pauseOnNextTick_ = false;
    // Tickers run only in rounds (and replays): while one runs, leaving the page asks first.
    int runningTickers_ = 0;
#endif
};

SdlPlatform::SdlPlatform(bool verbose) : verbose_(verbose) {
    // Ctrl+C and SIGTERM end the process as for any other program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // With the software renderer, show the window's pixels the system's own way: SDL would
    // otherwise hand them to OpenGL, which on a machine without a GPU is a software
    // rasteriser costing more CPU time than all our drawing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef __EMSCRIPTEN__
    // The game's own sleeps give the page its time; SDL need not sleep after every present.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    // No thread is started here: SDL shows the start-up questions from a forked process, and a
    // fork beside a running thread can hang the child for ever. Sound starts once the display
    // opens (or at its first use); the clock needs none of SDL's timer thread.
    SDL_Init(SDL_INIT_EVENTS);
    video_.start(lastError_);
    input_.open();
}

SdlPlatform::~SdlPlatform() { closeAll(); }

void SdlPlatform::closeAll() {
    audio_.close();
    input_.close();
    video_.close();
    SDL_Quit();
}

void SdlPlatform::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) takeEvent(e);
    lastPump_ = SdlClock::Clock::now();
    audio_.advanceSilentMixer();
}

void SdlPlatform::takeQueuedEvents() {
    if (SdlClock::Clock::now() - lastPump_ >= queryPumpInterval) {
        pumpEvents();
        return;
    }
    input_.updateJoypads();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) takeEvent(e);
}

void SdlPlatform::takeEvent(const SDL_Event& e) {
    // The switch between window and full screen is the platform's own: the game never sees its
    // keys.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const bool altHeld =
            input_.state().keyHeld(vk::LeftAlt) != 0 || input_.state().keyHeld(vk::RightAlt) != 0;
        if (video_.takeDisplaySwitchKey(e.key, altHeld)) return;
    }
    input_.handle(e);
#ifdef __EMSCRIPTEN__
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                                      e.window.event == SDL_WINDOWEVENT_SHOWN)) {
        pageHidden_ = e.window.event == SDL_WINDOWEVENT_HIDDEN;
        if (pageHidden_) pauseOnNextTick_ = true;
    }
#endif
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e.window.event == SDL_WINDOWEVENT_EXPOSED))
        video_.windowChanged(e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

bool SdlPlatform::openGraphics(int width, int height, int depth, int hertz) {
    if (!video_.started()) return false;
    audio_.open();
    if (!video_.open(width, height, depth, hertz, lastError_)) return false;
    // Text comes only while a screen asks for it (SDL starts with it on).
    SDL_StopTextInput();
    if (verbose_) {
        std::fprintf(stderr, "Quindle: renderer %s: %s\n", video_.rendererName().c_str(),
                     video_.rendererReason().c_str());
        std::fprintf(stderr, "Quindle: audio driver %s\n", audio_.report().c_str());
        std::fflush(stderr);
    }
    pumpEvents();
    return true;
}

void SdlPlatform::presentFrame(Present mode) {
    takeQueuedEvents();
    if (!video_.isOpen()) return;
    video_.present(mode == Present::Paced, clock_);
    takeQueuedEvents();
}

int SdlPlatform::askYesNoCancel(const std::string& text) {
    if (!video_.started()) return askNotShown;  // lastError() says why
    audio_.holdForMessageBox();
    const auto answer = askYesNoCancelBox(video_.window(), video_.title(), text, lastError_);
    audio_.resumeAfterMessageBox();
    if (!answer) return askNotShown;
    // The keys that answered the box belong to it, not to the game.
    pumpEvents();
    input_.state().flush();
    return *answer;
}

int SdlPlatform::waitTicker(TickerRef ticker) {
    int due = clock_.waitTicker(ticker);
#ifdef __EMSCRIPTEN__
    // A hidden page pauses the round as H does: one tick, then the pause screen, whose resume
    // makes a fresh ticker.
    if (pauseOnNextTick_ && due > 0) {
        pauseOnNextTick_ = false;
        input_.state().keyWentDown(vk::H);
        input_.state().keyWentUp(vk::H);
        due = 1;
    }
#endif
    return due;
}

void SdlPlatform::showError(const std::string& text) {
    audio_.holdForMessageBox();
    showErrorBox(video_.window(), video_.title(), text, video_.started());
    audio_.resumeAfterMessageBox();
}

void SdlPlatform::endProgram(int status) {
#ifdef __EMSCRIPTEN__
    // The window stays: the page keeps the game's last picture. Only the sound stops.
    audio_.close();
    std::fflush(nullptr);
    web::halt(status);
#endif
    closeAll();
    std::fflush(nullptr);
    std::exit(status);
}

}  // namespace

std::unique_ptr<Platform> createSdlPlatform(bool verbose) {
    return std::make_unique<SdlPlatform>(verbose);
}

}  // namespace quindle
