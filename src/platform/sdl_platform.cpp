// The real platform: a window or full screen on SDL2 with the shared drawing code, keyboard and
// joypads, the mixer on the audio device, and the real clock.
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/canvas.h"
#include "platform/file_io.h"
#include "platform/input_state.h"
#include "platform/mixer.h"
#include "platform/pcg_random.h"
#include "platform/picture.h"
#include "platform/sdl_joypads.h"
#include "platform/sdl_keymap.h"
#include "platform/sound_data.h"
#include "platform/timing.h"

namespace quindle {

namespace {

using Clock = std::chrono::steady_clock;

// Longest sleep between two looks at the event queue while waiting, so a long delay never
// leaves the window unresponsive. Longer than a frame, so a paced present sleeps in one go:
// every wake-up costs CPU time.
constexpr auto pumpInterval = std::chrono::milliseconds(25);
// Presents, waits and questions for input look at the display itself only when it was last
// asked longer ago than this (so always after a sleep): a frame asks for input a dozen times,
// and each look at the display is a round of system calls.
constexpr auto queryPumpInterval = std::chrono::milliseconds(2);
// Room left around a window for the desktop's panels and the window's frame.
constexpr int desktopMarginX = 32;
constexpr int desktopMarginY = 96;
// A present that returns in under this share of a refresh period did not wait for the refresh.
constexpr double vsyncBlockShare = 0.5;
constexpr int vsyncProbeFrames = 8;
constexpr int audioBufferFrames = 1024;

// Lines of the game's questions are separated by carriage returns; SDL's box wants \n.
std::string withNewlines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;

    bool openGraphics(int width, int height, int depth, int hertz) override;
    void presentFrame(int mode) override;
    void clearScreen() override { canvas_.clear(); }
    void setClearColour(int r, int g, int b) override { canvas_.setClearColour(r, g, b); }
    void setDrawColour(int r, int g, int b) override { canvas_.setDrawColour(r, g, b); }
    void setDrawAlpha(float opacity) override { canvas_.setDrawAlpha(opacity); }
    void setBlendMode(int mode) override { canvas_.setBlendMode(mode); }
    void setViewport(int x, int y, int w, int h) override { canvas_.setViewport(x, y, w, h); }
    void drawImage(ImageRef image, int x, int y, int frame) override {
        canvas_.drawImage(image, x, y, frame);
    }
    void tileImage(ImageRef image, int x, int y, int frame) override {
        canvas_.tileImage(image, x, y, frame);
    }
    void drawRect(int x, int y, int w, int h) override { canvas_.drawRect(x, y, w, h); }
    void setMaskColour(int r, int g, int b) override { mask_ = MaskColour{r, g, b}; }
    ImageRef loadImage(const std::string& path) override;
    ImageRef loadImageStrip(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                            int cellCount) override;
    void hidePointer() override { SDL_ShowCursor(SDL_DISABLE); }
    void setAppTitle(const std::string& text) override;

    int keyHit(int keyCode) override;
    int keyDown(int keyCode) override;
    void flushInput() override;
    int joyHit(int button, int port) override;
    float joyAxisX(int port) override;
    float joyAxisY(int port) override;
    int countJoypads() override;

    SoundRef loadSound(const std::string& path, int looping) override;
    ChannelRef playSound(SoundRef sound) override;
    ChannelRef allocChannel() override;
    void stopChannel(ChannelRef channel) override;
    void setChannelVolume(ChannelRef channel, float volume) override;
    void setChannelPan(ChannelRef channel, float pan) override;

    int64_t millisecs() override;
    void delay(int milliseconds) override;
    TickerRef createTicker(int hertz) override { return tickers_.create(hertz, millisecs()); }
    int waitTicker(TickerRef ticker) override;
    void stopTicker(TickerRef ticker) override { tickers_.stop(ticker); }
    int randomInt(int lo, int hi) override { return random_.between(lo, hi); }
    void seedRandom(uint32_t seed) override { random_.seed32(seed); }

    bool isRegularFile(const std::string& path) override { return isRegularFilePath(path); }
    std::optional<std::vector<uint8_t>> readFile(const std::string& path) override;
    bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override;

    int askYesNoCancel(const std::string& text) override;
    void showError(const std::string& text) override;
    [[noreturn]] void endProgram(int status) override;
    std::string lastError() const override { return lastError_; }

private:
    void pumpEvents();
    void takeQueuedEvents();
    void takeEvent(const SDL_Event& e);
    void sleepUntil(Clock::time_point deadline);
    void sleepUntilMs(int64_t deadlineMs) {
        sleepUntil(Clock::time_point{std::chrono::milliseconds(deadlineMs)});
    }
    static int64_t microsecs() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   Clock::now().time_since_epoch())
            .count();
    }
    void closeGraphics();
    bool probeVsyncBlocks(int hertz);
    void showTarget();
    void chooseFrameDestination();

    // The mixer is reached from the audio callback; every use from the game thread holds the
    // device lock. Without a device the mixer is run on the clock instead, so sounds still end
    // when they would have and their channels behave the same.
    struct AudioLock {
        SDL_AudioDeviceID device;
        explicit AudioLock(SDL_AudioDeviceID d) : device(d) {
            if (device) SDL_LockAudioDevice(device);
        }
        ~AudioLock() {
            if (device) SDL_UnlockAudioDevice(device);
        }
    };
    static void audioCallback(void* self, Uint8* stream, int bytes);
    void advanceSilentMixer();

    bool videoReady_ = false;
    bool joypadsReady_ = false;
    std::string lastError_;
    std::string title_ = "Quindle";

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;  // the 640 x 480 picture, scaled into the window at present
    Uint32 targetFormat_ = SDL_PIXELFORMAT_ARGB8888;
    bool softwareRenderer_ = false;
    bool composingInWindow_ = false;  // the frame is drawn straight into the window's pixels
    int width_ = 640, height_ = 480;
    Canvas canvas_{640, 480};
    MaskColour mask_;
    bool vsyncPacing_ = false;
    int hertz_ = 60;
    FramePacer pacer_;
    Clock::time_point lastPresent_{};
    Clock::time_point lastPump_{};

    InputState input_;
    SdlJoypads joypads_;

    SDL_AudioDeviceID audio_ = 0;
    Mixer mixer_;
    std::vector<std::shared_ptr<const SoundData>> sounds_;
    Clock::time_point silentMixedUntil_{};
    std::vector<int16_t> silentScratch_;

    TickerSet tickers_;
    Pcg32 random_;
};

SdlPlatform::SdlPlatform() {
    // Ctrl+C and SIGTERM end the process as for any other program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // With the software renderer, show the window's pixels the system's own way: SDL would
    // otherwise hand them to OpenGL, which on a machine without a GPU is a software
    // rasteriser costing more CPU time than all our drawing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoReady_) lastError_ = std::string("no display: ") + SDL_GetError();
    joypadsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (joypadsReady_) joypads_.openAttached();

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = mixerRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = audioBufferFrames;
        want.callback = &SdlPlatform::audioCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts for us
        if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
    silentMixedUntil_ = Clock::now();
}

SdlPlatform::~SdlPlatform() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    joypads_.closeAll();
    closeGraphics();
    SDL_Quit();
}

void SdlPlatform::audioCallback(void* self, Uint8* stream, int bytes) {
    auto* platform = static_cast<SdlPlatform*>(self);
    platform->mixer_.mix(reinterpret_cast<int16_t*>(stream),
                         bytes / static_cast<int>(2 * sizeof(int16_t)));
}

void SdlPlatform::advanceSilentMixer() {
    if (audio_) return;
    const auto now = Clock::now();
    const auto elapsed = now - silentMixedUntil_;
    const int64_t frames = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                           mixerRate / 1000000;
    if (frames <= 0) return;
    silentMixedUntil_ += std::chrono::microseconds(frames * 1000000 / mixerRate);
    const int chunk = static_cast<int>(std::min<int64_t>(frames, mixerRate));
    silentScratch_.resize(static_cast<size_t>(chunk) * 2);
    for (int64_t left = frames; left > 0; left -= chunk)
        mixer_.mix(silentScratch_.data(), static_cast<int>(std::min<int64_t>(left, chunk)));
}

// ---------------------------------------------------------------- events and time

void SdlPlatform::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) takeEvent(e);
    lastPump_ = Clock::now();
    advanceSilentMixer();
}

// What SDL holds already (events pushed to its queue, the joypads' latest changes), and the
// display's own events when it was last asked a while ago.
void SdlPlatform::takeQueuedEvents() {
    if (Clock::now() - lastPump_ >= queryPumpInterval) {
        pumpEvents();
        return;
    }
    if (joypadsReady_) SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) takeEvent(e);
}

void SdlPlatform::takeEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (!e.key.repeat)  // holding a key is one press
                input_.keyWentDown(virtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input_.keyWentUp(virtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                input_.flush();
            break;
        case SDL_QUIT:
            break;  // the game ends only from its title screen
        default:
            joypads_.handle(e, input_);
            break;
    }
}

int64_t SdlPlatform::millisecs() {
    // The steady clock counts from system start and never wraps.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

void SdlPlatform::sleepUntil(Clock::time_point deadline) {
    for (;;) {
        takeQueuedEvents();
        const auto now = Clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_until(std::min(deadline, now + pumpInterval));
    }
}

void SdlPlatform::delay(int milliseconds) {
    if (milliseconds < 0) return;
    sleepUntilMs(millisecs() + milliseconds);
}

int SdlPlatform::waitTicker(TickerRef ticker) {
    Ticker* t = tickers_.find(ticker);
    if (!t) {
        takeQueuedEvents();
        return 0;
    }
    if (t->dueBy(millisecs()) <= t->taken) sleepUntilMs(t->nextDueMs());
    takeQueuedEvents();
    const int64_t due = std::max<int64_t>(1, t->dueBy(millisecs()) - t->taken);
    t->taken += due;
    return static_cast<int>(std::min<int64_t>(due, INT32_MAX));
}

// ---------------------------------------------------------------- display

void SdlPlatform::closeGraphics() {
    canvas_.detach();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    target_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    composingInWindow_ = false;
}

bool SdlPlatform::probeVsyncBlocks(int hertz) {
    // SDL's dummy and some software set-ups claim vsync and return at once: time a few
    // presents to see whether they really wait for the refresh.
    const auto start = Clock::now();
    for (int i = 0; i < vsyncProbeFrames; ++i) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds / vsyncProbeFrames >= vsyncBlockShare / hertz;
}

bool SdlPlatform::openGraphics(int width, int height, int depth, int hertz) {
    if (!videoReady_) return false;
    closeGraphics();
    width_ = width > 0 ? width : 640;
    height_ = height > 0 ? height : 480;
    hertz_ = hertz > 0 ? hertz : 60;
    const bool fullScreen = depth == 16 || depth == 32;

    SDL_Rect usable{0, 0, width_, height_};
    SDL_GetDisplayUsableBounds(0, &usable);
    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    int scale = std::max(
        1, std::min((usable.w - desktopMarginX) / width_, (usable.h - desktopMarginY) / height_));
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                   static_cast<int>(SDL_WINDOWPOS_CENTERED), width_ * scale, height_ * scale};
    if (fullScreen) {
        // Full screen keeps the desktop's own mode (switching modes upsets multi-monitor
        // set-ups). The window is also made the display's size, for X servers without a
        // window manager to carry out the full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_GetDisplayBounds(0, &place);
    }
    window_ = SDL_CreateWindow(title_.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!window_) {
        lastError_ = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, width_ / 2, height_ / 2);

    // Vsync only in full screen on a display that refreshes at our own rate.
    const bool tryVsync = fullScreen && haveDesktop && desktop.refresh_rate == hertz_;
    Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE | (tryVsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);  // honours SDL_RENDER_DRIVER
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        lastError_ = std::string("cannot draw in the window: ") + SDL_GetError();
        closeGraphics();
        return false;
    }
    // Depth 16 shows the picture as a 16-bit display would, through an RGB565 target. Else
    // the window's own format, so the present is a plain copy.
    Uint32 format = SDL_GetWindowPixelFormat(window_);
    if (SDL_BITSPERPIXEL(format) != 24 || SDL_BYTESPERPIXEL(format) != 4)
        format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (depth == 16 && SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565) format = SDL_PIXELFORMAT_RGB565;
    }
    target_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!target_ && format != SDL_PIXELFORMAT_ARGB8888)
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width_, height_);
    if (!target_) {
        lastError_ = std::string("cannot make the picture buffer: ") + SDL_GetError();
        closeGraphics();
        return false;
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    SDL_QueryTexture(target_, &targetFormat_, nullptr, nullptr, nullptr);
    softwareRenderer_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;

    vsyncPacing_ = tryVsync && probeVsyncBlocks(hertz_);
    if (tryVsync && !vsyncPacing_) SDL_RenderSetVSync(renderer_, 0);
    pacer_.setHertz(hertz_, 1000000);

    SDL_SetRenderTarget(renderer_, target_);
    canvas_.attach(renderer_, targetFormat_);
    // The software renderer composing in the window draws on the window's own surface.
    canvas_.setSurfaceSource(
        [this] { return composingInWindow_ ? SDL_GetWindowSurface(window_) : nullptr; });
    canvas_.setSize(width_, height_);
    canvas_.clear();
    SDL_RaiseWindow(window_);
    pumpEvents();
    return true;
}

void SdlPlatform::showTarget() {
    canvas_.settle();
    if (composingInWindow_) {
        SDL_RenderPresent(renderer_);
        chooseFrameDestination();
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // The largest 4:3 picture that fits, centred, with black bars around it.
    SDL_Rect dst{0, 0, outW, outH};
    if (static_cast<int64_t>(outW) * height_ > static_cast<int64_t>(outH) * width_) {
        dst.w = static_cast<int>(static_cast<int64_t>(outH) * width_ / height_);
        dst.x = (outW - dst.w) / 2;
    } else {
        dst.h = static_cast<int>(static_cast<int64_t>(outW) * height_ / width_);
        dst.y = (outH - dst.h) / 2;
    }
    // Black bars where the picture does not reach.
    if (dst.w != outW || dst.h != outH) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(target_, 255, 255, 255);
    SDL_SetTextureAlphaMod(target_, 255);
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    chooseFrameDestination();
}

// Where the next frame is composed, chosen after each present (every frame is drawn afresh).
// A software renderer whose window shows the picture at exactly its own size, in the picture
// buffer's own format, composes straight into the window's pixels: the copy from the buffer
// would change no pixel but costs as much as a frame's drawing.
void SdlPlatform::chooseFrameDestination() {
    const bool wasInWindow = composingInWindow_;
    SDL_SetRenderTarget(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    composingInWindow_ = softwareRenderer_ && outW == width_ && outH == height_ &&
                         targetFormat_ == SDL_GetWindowPixelFormat(window_) &&
                         SDL_BYTESPERPIXEL(targetFormat_) == 4;
    if (!composingInWindow_) SDL_SetRenderTarget(renderer_, target_);
    if (composingInWindow_ != wasInWindow)
        canvas_.destinationChanged();
    else
        canvas_.restoreClip();
}

void SdlPlatform::presentFrame(int mode) {
    takeQueuedEvents();
    if (!renderer_) return;
    if (mode < 0 && !vsyncPacing_)
        sleepUntil(Clock::time_point{std::chrono::microseconds(pacer_.showAt(microsecs()))});
    showTarget();
    if (mode < 0 && vsyncPacing_) {
        // A present that stopped waiting for the refresh (a hidden window) must not turn the
        // loop into a spin: keep at least the schedule's pace.
        const auto period = std::chrono::microseconds(1000000 / hertz_);
        if (Clock::now() - lastPresent_ < period / 2)
            std::this_thread::sleep_until(lastPresent_ + period);
    }
    lastPresent_ = Clock::now();
    takeQueuedEvents();
}

ImageRef SdlPlatform::loadImage(const std::string& path) {
    auto picture = loadPicture(path, path, mask_, nullptr, lastError_);
    return picture ? canvas_.addPicture(std::move(*picture)) : 0;
}

ImageRef SdlPlatform::loadImageStrip(const std::string& path, int cellWidth, int cellHeight,
                                     int firstCell, int cellCount) {
    StripCut cut{cellWidth, cellHeight, firstCell, cellCount};
    auto picture = loadPicture(path, path, mask_, &cut, lastError_);
    return picture ? canvas_.addPicture(std::move(*picture)) : 0;
}

void SdlPlatform::setAppTitle(const std::string& text) {
    title_ = text;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

// ---------------------------------------------------------------- input

int SdlPlatform::keyHit(int keyCode) {
    takeQueuedEvents();
    return input_.takeKeyHits(keyCode);
}

int SdlPlatform::keyDown(int keyCode) {
    takeQueuedEvents();
    return input_.keyHeld(keyCode);
}

void SdlPlatform::flushInput() {
    pumpEvents();  // everything up to now is forgotten, even what the display still holds
    input_.flush();
}

int SdlPlatform::joyHit(int button, int port) {
    takeQueuedEvents();
    return input_.takeButtonHits(port, button);
}

float SdlPlatform::joyAxisX(int port) {
    takeQueuedEvents();
    return joypads_.axisX(port);
}

float SdlPlatform::joyAxisY(int port) {
    takeQueuedEvents();
    return joypads_.axisY(port);
}

int SdlPlatform::countJoypads() {
    takeQueuedEvents();
    return joypadsReady_ ? joypads_.enumerate(input_) : 0;
}

// ---------------------------------------------------------------- audio

SoundRef SdlPlatform::loadSound(const std::string& path, int looping) {
    auto sound = loadSoundFile(path, path, looping != 0, lastError_);
    if (!sound) return 0;
    sounds_.push_back(std::move(sound));
    return static_cast<SoundRef>(sounds_.size());
}

ChannelRef SdlPlatform::playSound(SoundRef sound) {
    if (sound < 1 || sound > static_cast<SoundRef>(sounds_.size())) return 0;
    advanceSilentMixer();
    AudioLock lock(audio_);
    return mixer_.play(sounds_[static_cast<size_t>(sound - 1)]);
}

ChannelRef SdlPlatform::allocChannel() {
    AudioLock lock(audio_);
    return mixer_.allocate();
}

void SdlPlatform::stopChannel(ChannelRef channel) {
    AudioLock lock(audio_);
    mixer_.stop(channel);
}

void SdlPlatform::setChannelVolume(ChannelRef channel, float volume) {
    AudioLock lock(audio_);
    mixer_.setVolume(channel, volume);
}

void SdlPlatform::setChannelPan(ChannelRef channel, float pan) {
    AudioLock lock(audio_);
    mixer_.setPan(channel, pan);
}

// ---------------------------------------------------------------- files, boxes, process

std::optional<std::vector<uint8_t>> SdlPlatform::readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(path, bytes, why)) {
        lastError_ = path + ": cannot be read: " + why;
        return std::nullopt;
    }
    return bytes;
}

bool SdlPlatform::writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFileReplacing(path, bytes, lastError_);
}

int SdlPlatform::askYesNoCancel(const std::string& text) {
    const std::string message = withNewlines(text);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {0, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, -1, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = window_;
    box.title = title_.c_str();
    box.message = message.c_str();
    box.numbuttons = 3;
    box.buttons = buttons;
    int answer = -1;  // also what a box closed by the window manager reports
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        lastError_ = std::string("cannot ask: ") + SDL_GetError();
        std::fprintf(stderr, "%s: %s\n", title_.c_str(), lastError_.c_str());
        return -1;
    }
    // The keys that answered the box belong to it, not to the game.
    pumpEvents();
    input_.flush();
    return answer == 1 || answer == 0 ? answer : -1;
}

void SdlPlatform::showError(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), withNewlines(text).c_str(),
                             window_);
}

void SdlPlatform::endProgram(int status) {
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    joypads_.closeAll();
    closeGraphics();
    SDL_Quit();
    std::fflush(nullptr);
    std::exit(status);
}

}  // namespace

std::unique_ptr<Platform> createSdlPlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace quindle
