// The window, its renderer and picture buffer, and the scaled, paced present.
#include "platform/sdl_video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/display_reach.h"
#include "platform/sdl_display_switch.h"
#include "platform/software_blits.h"

namespace quindle {

namespace {
// A present that returns in under this share of a refresh period did not wait for the refresh.
constexpr double vsyncBlockShare = 0.5;
constexpr int vsyncProbeFrames = 8;
// The window's data that leads the test hooks to its video.
constexpr const char* videoOfWindow = "quindle-video";
}  // namespace

namespace {

// SDL's own words, kept only when they are text: after some failures SDL's error string is
// left pointing at freed memory.
std::string printableSdlError() {
    std::string text = SDL_GetError();
    for (const char c : text) {
        if (c < ' ' || c > '~') return {};
    }
    return text;
}

class SdlDisplayConnection final : public DisplayConnection {
public:
    explicit SdlDisplayConnection(const DisplayName& name) : name_(name) {}

    bool start() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            sdlError_ = printableSdlError();
            return false;
        }
        // With no screen at all SDL falls back to drawing into memory, where nobody could
        // play: that counts as no display unless it was asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
            !videoDriverListNames(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdlError_.clear();
            return false;
        }
        return true;
    }
    bool listening() override {
        return displayServerListens(name_, std::getenv("XDG_RUNTIME_DIR"));
    }
    std::optional<std::string> refusal() override {
        if (name_.variable != "DISPLAY") return std::nullopt;
        auto why = xServerRefusal(name_.value, std::getenv("XAUTHORITY"), std::getenv("HOME"));
        if (why && why->empty()) return sdlError_;
        return why;
    }
    std::string sdlReason() override { return sdlError_; }
    int64_t nowMs() override { return static_cast<int64_t>(SDL_GetTicks64()); }
    void sleepMs(int ms) override { SDL_Delay(static_cast<Uint32>(ms)); }
    void say(const std::string& line) override {
        std::fprintf(stderr, "Quindle: %s\n", line.c_str());
    }

private:
    DisplayName name_;
    std::string sdlError_;
};

}  // namespace

bool SdlVideo::start(std::string& error) {
#ifdef __EMSCRIPTEN__
    // A page always has its canvas: there is no display server to look for or wait on.
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!started_) error = "no canvas to draw on: " + printableSdlError();
    return started_;
#endif
    const DisplayName name = displayNamed(SDL_GetHint(SDL_HINT_VIDEODRIVER), std::getenv("DISPLAY"),
                                          std::getenv("WAYLAND_DISPLAY"));
    SdlDisplayConnection connection(name);
    const auto problem = startDisplay(connection, name);
    started_ = !problem;
    if (problem) error = *problem;
    return started_;
}

void SdlVideo::close() {
    canvas_.detach();
    presenter_.release();
    if (frameRenderer_) SDL_DestroyRenderer(frameRenderer_);
    if (frame_) SDL_FreeSurface(frame_);
    frameRenderer_ = nullptr;
    frame_ = nullptr;
    if (upload_) SDL_DestroyTexture(upload_);
    upload_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    destination_ = Destination::Frame;
    frameBegun_ = resizedUnderFrame_ = false;
}

bool SdlVideo::probeVsyncBlocks(int hertz) {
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

namespace {

// The OpenGL renderer's own name for what draws, asked of the context SDL made current for it.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int glRenderer = 0x1F01;  // GL_RENDERER
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(glRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool isSoftwareRasteriser(const std::string& glName) {
    for (const char* mark : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glName.find(mark) != std::string::npos) return true;
    return false;
}

}  // namespace

// The renderer SDL picks first (OpenGL where there is one), unless that turns out to be a
// software rasteriser: then SDL's own software renderer, which costs a tenth of the CPU time
// for the same pictures. SDL_RENDER_DRIVER, when set, has the last word.
SDL_Renderer* SdlVideo::createRenderer(Uint32 flags) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = asked && *asked;
    SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, flags);
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
        std::strncmp(info.name, "opengl", 6) == 0) {
        const std::string glName = glRendererName();
        if (!named && isSoftwareRasteriser(glName)) {
            SDL_DestroyRenderer(renderer);
            renderer = SDL_CreateRenderer(
                window_, -1, SDL_RENDERER_SOFTWARE | (flags & ~SDL_RENDERER_ACCELERATED));
            rendererReason_ = "OpenGL here is " + glName +
                              ", a software rasteriser, so SDL's own software renderer draws "
                              "(SDL_RENDER_DRIVER=opengl chooses OpenGL all the same)";
        } else {
            rendererReason_ = std::string("drawing with ") + (glName.empty() ? "?" : glName) +
                              (named ? ", as SDL_RENDER_DRIVER asks" : ", the first SDL offers");
        }
    } else if (renderer) {
        rendererReason_ = named ? "as SDL_RENDER_DRIVER asks" : "the first SDL offers here";
    }
    if (!renderer) {
        renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        rendererReason_ = "no other renderer could be made";
    }
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name)
        rendererName_ = info.name;
    return renderer;
}

bool SdlVideo::open(int width, int height, int depth, int hertz, std::string& error) {
    close();
    width_ = width > 0 ? width : 640;
    height_ = height > 0 ? height : 480;
    hertz_ = hertz > 0 ? hertz : 60;
    const bool fullScreen = depth == 16 || depth == 32;
    fullScreen_ = fullScreen;
    windowPlace_ = SDL_Rect{0, 0, 0, 0};

    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    const int scale = startWindowMultiple(width_, height_);
#ifdef __EMSCRIPTEN__
    // The page scales the canvas; the canvas itself stays the picture's size.
    Uint32 flags = 0;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE;
#endif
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
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, width_ / 2, height_ / 2);
    SDL_SetWindowData(window_, videoOfWindow, this);

    // Vsync only in full screen on a display that refreshes at our own rate.
    const bool tryVsync = fullScreen && haveDesktop && desktop.refresh_rate == hertz_;
    Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE | (tryVsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = createRenderer(rendererFlags);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        close();
        return false;
    }
    // Depth 16 shows the picture as a 16-bit display would, drawn in RGB565. Else the window's
    // own format, so the present is a plain copy.
    Uint32 format = windowFormat();
    if (SDL_BITSPERPIXEL(format) != 24 || SDL_BYTESPERPIXEL(format) != 4)
        format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (depth == 16 && SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565) format = SDL_PIXELFORMAT_RGB565;
    }
    softwareRenderer_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The picture is drawn in memory of our own by SDL's software renderer and the canvas's
    // copies straight onto its pixels, whatever renderer shows the window: the same pixels on
    // every machine. The present scales it into the window (with the software renderer at
    // exactly 1 x, the frame is drawn in the window's own pixels instead).
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, SDL_BITSPERPIXEL(format), format);
    frameRenderer_ = frame_ ? SDL_CreateSoftwareRenderer(frame_) : nullptr;
    targetFormat_ = format;
    if (!frameRenderer_) {
        error = std::string("cannot make the picture buffer: ") + SDL_GetError();
        close();
        return false;
    }

    vsyncPacing_ = tryVsync && probeVsyncBlocks(hertz_);
    if (tryVsync && !vsyncPacing_) SDL_RenderSetVSync(renderer_, 0);
    pacer_.setHertz(hertz_, 1000000);

    canvas_.setSurfaceSource([this] {
        return destination_ == Destination::Window ? SDL_GetWindowSurface(window_) : frame_;
    });
    destination_ = Destination::Frame;
    canvas_.attach(frameRenderer_, targetFormat_);
    canvas_.setSize(width_, height_);
    canvas_.clear();
    SDL_RaiseWindow(window_);
    setPointerWanted(pointerWanted_);
    return true;
}

void SdlVideo::showTarget() {
    canvas_.finishFrame();
    frameBegun_ = false;
    if (destination_ == Destination::Window) {
        // The window changed under a frame drawn into it (its pixels are new, or of another
        // size): the frame is not shown at all rather than partly, and the next is drawn where
        // the window now wants it.
        if (!resizedUnderFrame_ && windowFitsFrame()) {
            if (capturing_) capturePresented();
            SDL_RenderPresent(renderer_);
        }
        resizedUnderFrame_ = false;
        return;  // the picture lives in the window only: nothing to show again later
    }
    showFrame();
    if (capturing_) capturePresented();
    SDL_RenderPresent(renderer_);
    shownUntouched_ = true;
}

SdlVideo* SdlVideo::of(SDL_Window* window) {
    return window ? static_cast<SdlVideo*>(SDL_GetWindowData(window, videoOfWindow)) : nullptr;
}

// What the present is about to show, read back through the renderer from the window's
// picture, before the renderer swaps it away.
void SdlVideo::capturePresented() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &presentedW_, &presentedH_);
    presented_.assign(static_cast<size_t>(presentedW_) * static_cast<size_t>(presentedH_), 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, presented_.data(),
                             presentedW_ * 4) != 0)
        presentedW_ = presentedH_ = 0;
}

void SdlVideo::markDrawn() {
    if (!frameBegun_) {
        frameBegun_ = true;
        chooseFrameDestination();
    }
    shownUntouched_ = false;
}

// A software renderer whose window shows the picture at exactly its own size, in the picture
// buffer's own format, can compose straight into the window's pixels: the copy from the buffer
// would change no pixel but costs as much as a frame's drawing. Asked with the window as the
// renderer's target.
bool SdlVideo::windowFitsFrame() const {
    if (!softwareRenderer_ || SDL_BYTESPERPIXEL(targetFormat_) != 4 ||
        targetFormat_ != windowFormat())
        return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w == width_ && h == height_;
}

Uint32 SdlVideo::windowFormat() const {
#ifdef __EMSCRIPTEN__
    // A page's canvas holds its pixels in the order R, G, B, A, which the display mode SDL
    // reports does not say; its window surface does, and frames drawn in that format need no
    // conversion on their way to the canvas.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) return surface->format->format;
#endif
    return SDL_GetWindowPixelFormat(window_);
}

// Where a frame is composed, chosen as its first drawing starts (every frame is drawn afresh),
// so a window switched or resized since the last present gets the new frame at its new size.
void SdlVideo::chooseFrameDestination() {
    if (!softwareRenderer_) return;
    const Destination wanted = windowFitsFrame() ? Destination::Window : Destination::Frame;
    if (wanted == destination_) return;
    destination_ = wanted;
    canvas_.attach(wanted == Destination::Window ? renderer_ : frameRenderer_, targetFormat_);
}

// The picture drawn in our own memory, into the window: a whole multiple by our own copy
// straight into the window's pixels, anything else through the renderer's scaling.
void SdlVideo::showFrame() {
    SDL_RenderFlush(frameRenderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const PresentLayout layout = presentLayout(outW, outH, fullScreen_, width_, height_);
    // With another renderer the window's pixels are not ours to write.
    SDL_Surface* shown = softwareRenderer_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (layout.mode == ScaleMode::Whole && shown && shown->w == outW && shown->h == outH &&
        shown->format->format == frame_->format->format && shown->format->BytesPerPixel == 4 &&
        !SDL_MUSTLOCK(shown)) {
        SDL_RenderFlush(renderer_);
        // Black where the picture does not reach.
        const Uint32 black = SDL_MapRGB(shown->format, 0, 0, 0);
        const SDL_Rect around[] = {
            {0, 0, outW, layout.y},
            {0, layout.y + layout.height, outW, outH - layout.y - layout.height},
            {0, layout.y, layout.x, layout.height},
            {layout.x + layout.width, layout.y, outW - layout.x - layout.width, layout.height},
        };
        for (const SDL_Rect& r : around)
            if (r.w > 0 && r.h > 0) SDL_FillRect(shown, &r, black);
        copyScaled(frame_, shown, layout.x, layout.y, layout.multiple);
        return;
    }
    if (!upload_) {
        upload_ = SDL_CreateTexture(renderer_, frame_->format->format, SDL_TEXTUREACCESS_STREAMING,
                                    width_, height_);
        if (upload_) SDL_SetTextureScaleMode(upload_, SDL_ScaleModeNearest);
    }
    if (!upload_) return;
    SDL_UpdateTexture(upload_, nullptr, frame_->pixels, frame_->pitch);
    presenter_.show(renderer_, upload_, fullScreen_);
}

void SdlVideo::present(bool paced, SdlClock& clock) {
    if (!renderer_) return;
    if (paced && !vsyncPacing_) clock.sleepUntilMicros(pacer_.showAt(SdlClock::microsecs()));
    showTarget();
    if (paced && vsyncPacing_) {
        // A present that stopped waiting for the refresh (a hidden window) must not turn the
        // loop into a spin: keep at least the schedule's pace.
        const auto period = std::chrono::microseconds(1000000 / hertz_);
        if (Clock::now() - lastPresent_ < period / 2)
            std::this_thread::sleep_until(lastPresent_ + period);
    }
    lastPresent_ = Clock::now();
}

bool SdlVideo::takeDisplaySwitchKey(const SDL_KeyboardEvent& key, bool altHeld) {
    altHeld = altHeld || (key.keysym.mod & KMOD_ALT) != 0;
    if (!isDisplaySwitchKey(key.keysym.scancode, altHeld)) return false;
    if (key.type == SDL_KEYDOWN && !key.repeat) switchDisplayMode();
    return true;
}

// The colour depth stays as opened: a window started so switches to 32-bit full screen, a
// 16-bit full screen keeps its 5-6-5 picture in the window. The ticker, the mixer and the
// game's own state are not touched; focus changes on the way flush input as always.
void SdlVideo::switchDisplayMode() {
#ifdef __EMSCRIPTEN__
    return;  // the page puts itself in full screen (its button and F11)
#endif
    if (!window_) return;
    if (fullScreen_) {
        leaveFullScreen(window_, windowPlace_, width_, height_);
    } else {
        windowPlace_ = enterFullScreen(window_);
    }
    fullScreen_ = !fullScreen_;
    setPointerWanted(pointerWanted_);
    windowChanged(true);
}

void SdlVideo::setPointerWanted(bool wanted) {
    pointerWanted_ = wanted;
    SDL_ShowCursor(wanted && !fullScreen_ ? SDL_ENABLE : SDL_DISABLE);
}

void SdlVideo::windowChanged(bool resized) {
    // A resize makes the window's pixels anew: a frame half drawn into the old ones is lost.
    if (resized && frameBegun_ && destination_ == Destination::Window) resizedUnderFrame_ = true;
    // Nor is the frame before known to stand in them.
    if (resized && destination_ == Destination::Window) canvas_.destinationChanged();
    if (renderer_ && shownUntouched_) showTarget();
}

void SdlVideo::setTitle(const std::string& text) {
    title_ = text;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace quindle
