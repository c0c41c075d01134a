// The headless platform: the shared drawing code on SDL's software renderer into an in-memory
// picture, a virtual clock, scripted input and answers, logs, and the mixer pulled on demand.
#include "platform/headless/headless.h"

#include <SDL.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>

#include "platform/canvas.h"
#include "platform/game_files.h"
#include "platform/input_state.h"
#include "platform/mixer.h"
#include "platform/pcg_random.h"
#include "platform/picture.h"
#include "platform/sound_data.h"
#include "platform/timing.h"

namespace quindle {

namespace {
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int defaultHertz = 60;
// Callers size their buffers by the public mixRate while mix() runs at mixerRate, so the build
// stops if the two ever differ.
static_assert(HeadlessPlatform::mixRate == mixerRate);

// Returns the path of a fresh, uniquely named folder, or an empty string when none could be made.
// The constructor takes an empty result as "nothing to own", so the destructor then removes
// nothing.
std::string makeTempFolder() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string pattern = base + "/quindle-test-XXXXXX";
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a writable,
    // null-terminated copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return {};
    return buffer.data();
}
}  // namespace

// All the state behind the platform. The public methods mostly forward to the canvas, mixer, input
// and files held here, and add what a test needs: the virtual clock, the script, the queued
// answers and the logs. The surface and renderer are raw SDL objects owned by this state;
// makeSurface replaces them and the platform's destructor frees them.
struct HeadlessPlatform::Impl {
    HeadlessOptions options;
    std::string workDir;
    // True only for a folder made by makeTempFolder. It decides whether the destructor deletes
    // workDir, so it must stay false for a folder the caller named.
    bool ownWorkDir = false;

    // Virtual time in milliseconds. It moves only through advanceClock, so a run does not depend
    // on the speed of the machine.
    int64_t now = 0;
    struct Timed {
        int64_t atMs;
        // Taken from timedOrder when the action is scheduled; it breaks ties between actions with
        // the same atMs, so they run in the order they were added.
        uint64_t order;
        std::function<void(HeadlessPlatform&)> action;
    };
    // Kept in order of scheduling, not of time; pumpScript searches the whole of it for the next
    // action due.
    std::vector<Timed> timed;
    uint64_t timedOrder = 0;
    // True while pumpScript is running actions. It stops an action that calls back into the
    // platform from starting a second, nested run.
    bool pumping = false;
    std::vector<std::function<void(HeadlessPlatform&, int)>> presentHooks;
    int presentCount = 0;

    std::deque<int> answers;
    std::vector<std::string> questions, errors;
    bool graphicsOpen = false;
    int depth = 0;
    bool pointerHidden = false;
    std::string title;
    // GameFiles keeps a reference to this string and to canvas, so both must be declared before
    // files: members are built in order of declaration and destroyed in reverse.
    std::string lastError;

    std::vector<DrawCall> drawLog;
    std::vector<SoundCall> soundLog;
    std::vector<RandomCall> randomLog;
    std::vector<PresentCall> presentLog;

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Canvas canvas{screenWidth, screenHeight};
    // The picture as of the last present that rendered pixels, as 0xRRGGBB words row by row. It
    // has its full size from the start, so presentedPixel can read black before the first frame.
    std::vector<uint32_t> presented = std::vector<uint32_t>(screenWidth * screenHeight, 0);
    GameFiles files{canvas, lastError};

    Mixer mixer;

    InputState input;
    std::function<std::unique_ptr<NetLink>()> netLinkFactory;
    std::function<std::unique_ptr<RoomLink>(const RoomLinkSettings&)> roomLinkFactory;
    std::vector<std::string> localAddresses;
    struct Pad {
        bool attached = false;
        float x = 0, y = 0;
    };
    // Only attachment and axes live here; button hits are counted in input. Code that moves or
    // removes a pad therefore has to clear the port in input as well.
    std::array<Pad, InputState::portCount> pads{};

    TickerSet tickers;
    FramePacer pacer;
    Pcg32 random;

    // The back buffer: 32-bit, or RGB565 at depth 16 so the picture is quantised as on the
    // real display.
    void makeSurface(int bitsPerPixel) {
        // The order matters: the canvas lets go of the renderer before it is destroyed, and the
        // renderer goes before the surface it draws into.
        canvas.detach();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        // Depths other than 16 get RGB888, which SDL stores in 4 bytes per pixel with the top byte
        // unused; the readers below mask that byte off.
        Uint32 format = bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
        surface = SDL_CreateRGBSurfaceWithFormat(0, screenWidth, screenHeight,
                                                 SDL_BITSPERPIXEL(format), format);
        // If either SDL call fails, renderer stays null and the canvas stays detached. readBack
        // then gives black and backPixel gives 0.
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer) {
            canvas.attach(renderer, format);
            // The source looks the surface up through this object at each call, so it yields the
            // current member rather than a pointer copied here.
            canvas.setSurfaceSource([this] { return surface; });
            canvas.clear();
        }
    }

    // One back-buffer pixel as 0xRRGGBB; 16-bit colour is widened by repeating its top bits,
    // as a display does.
    uint32_t pixelAt(int x, int y) const {
        // The row offset uses pitch, the surface's real row length in bytes, which may be more
        // than the width times the pixel size. There are no checks here: the caller guarantees a
        // surface and coordinates inside it.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) +
                          static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        if (surface->format->BytesPerPixel == 2) {
            uint16_t v;
            std::memcpy(&v, row + static_cast<size_t>(x) * 2, 2);
            // For example 0xFC00 splits into r = 31, g = 32, b = 0. Widened, r is 248 | 7 = 255
            // and g is 128 | 2 = 130, so the result is 0xFF8200. Repeating the top bits makes full
            // intensity come out as 255, not 248.
            const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
                   ((b << 3) | (b >> 2));
        }
        uint32_t v;
        std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
        return v & 0xFFFFFFu;
    }

    // The back buffer as 0xRRGGBB words, as far as its frame was finished.
    void readBack(std::vector<uint32_t>& out) const {
        // Filling with zeros first fixes the size and leaves a black picture when there is no
        // renderer to read from.
        out.assign(static_cast<size_t>(screenWidth) * screenHeight, 0);
        if (!renderer) return;
        for (int y = 0; y < screenHeight; ++y) {
            uint32_t* row = out.data() + static_cast<size_t>(y) * screenWidth;
            if (surface->format->BytesPerPixel == 4) {
                // Rows are copied one at a time because the surface may pad its rows while the
                // output is packed. The mask afterwards clears the unused top byte, so words
                // compare equal to plain 0xRRGGBB values.
                std::memcpy(row,
                            static_cast<const uint8_t*>(surface->pixels) +
                                static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                            screenWidth * 4);
                for (int x = 0; x < screenWidth; ++x) row[x] &= 0xFFFFFFu;
            } else {
                for (int x = 0; x < screenWidth; ++x) row[x] = pixelAt(x, y);
            }
        }
    }

    // Records a draw together with the blend, opacity, colour and viewport in force at that
    // moment. It reads them from the canvas, which is why the state setters reach the canvas even
    // when pixels are not rendered. A Clear is logged with the clear colour, the other operations
    // with the draw colour.
    void logDraw(DrawCall::Op op, ImageRef image, int frame, int x, int y, int w, int h) {
        if (!options.logDraws) return;
        const DrawState& s = canvas.state();
        drawLog.push_back(DrawCall{
            op, image, frame, x, y, w, h, s.blend, s.alpha, op == DrawCall::Clear ? s.clearR : s.r,
            op == DrawCall::Clear ? s.clearG : s.g, op == DrawCall::Clear ? s.clearB : s.b,
            ViewportRect{s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height}});
    }

    // Gives the size of one frame for the draw log. An unknown image or a frame out of range gives
    // 0 by 0, and the call is still logged with that size.
    void frameSize(ImageRef image, int frame, int& w, int& h) const {
        w = h = 0;
        const Picture* p = canvas.picture(image);
        if (p && frame >= 0 && frame < static_cast<int>(p->frames.size())) {
            w = p->frames[static_cast<size_t>(frame)].width;
            h = p->frames[static_cast<size_t>(frame)].height;
        }
    }
};

// Sets up the working folder, links the assets into it and makes a 32-bit back buffer, so drawing
// works before openGraphics is called. Folder errors go into error codes that are not acted on; a
// missing asset folder simply leaves no link.
HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = options;
    if (options.workDir.empty()) {
        m.workDir = makeTempFolder();
        m.ownWorkDir = !m.workDir.empty();
    } else {
        m.workDir = options.workDir;
        std::error_code ec;
        std::filesystem::create_directories(m.workDir, ec);
    }
    // Links to the asset folders let the game's relative paths find them inside workDir, while
    // files the game writes beside them stay out of assetDir. An entry that already exists in
    // workDir is kept.
    if (!options.assetDir.empty() && !m.workDir.empty()) {
        for (const char* folder : {"Graphics", "Audio"}) {
            std::filesystem::path target = std::filesystem::path(options.assetDir) / folder;
            std::filesystem::path link = std::filesystem::path(m.workDir) / folder;
            std::error_code ec;
            if (std::filesystem::exists(target, ec) && !std::filesystem::exists(link, ec))
                std::filesystem::create_directory_symlink(std::filesystem::absolute(target), link,
                                                          ec);
        }
    }
    m.files.setFolder(m.workDir);
    m.pacer.setHertz(defaultHertz);
    m.makeSurface(32);
    // Pads fill the ports from 0 upwards. A request for more than portCount attaches portCount,
    // and zero or less attaches none.
    for (int i = 0; i < options.joypads && i < InputState::portCount; ++i)
        m.pads[static_cast<size_t>(i)].attached = true;
}

HeadlessPlatform::~HeadlessPlatform() {
    Impl& m = *impl_;
    // Same order as in makeSurface: canvas, renderer, surface.
    m.canvas.detach();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.surface) SDL_FreeSurface(m.surface);
    if (m.ownWorkDir) {
        std::error_code ec;
        std::filesystem::remove_all(m.workDir, ec);  // links to the assets go, not the assets
    }
}

const std::string& HeadlessPlatform::workDir() const { return impl_->workDir; }

// ---------------------------------------------------------------- clock and script

namespace {
// The single way virtual time moves. It never goes backwards: an earlier or equal target is
// ignored. With a limit of 1000, moving to 1000 is allowed, while moving to 1001 sets the clock to
// 1000 and throws VirtualTimeLimit carrying 1001. This ends a game loop that would otherwise wait
// forever. A limit of zero or less turns the check off.
void advanceClock(HeadlessPlatform::Impl& m, int64_t to) {
    if (to <= m.now) return;
    if (m.options.virtualTimeLimitMs > 0 && to > m.options.virtualTimeLimitMs) {
        m.now = m.options.virtualTimeLimitMs;
        throw VirtualTimeLimit{to};
    }
    m.now = to;
}
}  // namespace

// Runs every scripted action that has fallen due, in the order of their times (and of their
// scheduling for equal times). Actions may schedule more.
static void pumpScript(HeadlessPlatform& self, HeadlessPlatform::Impl& m) {
    // An action may call methods such as keyHit or delay, which pump again. The nested call
    // returns at once, and the outer loop picks up whatever has become due meanwhile.
    if (m.pumping) return;
    m.pumping = true;
    // A destructor clears the flag so that it is also cleared when an action throws, as endProgram
    // and the time limit do. Otherwise the script would stay blocked for the rest of the run.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m.pumping};
    // Each round searches afresh, since the last action may have added entries or moved the clock.
    // With now = 100 and actions scheduled for 50, 20, 50 and 120, the one at 20 runs first, then
    // the two at 50 in the order they were added; the one at 120 waits.
    for (;;) {
        auto next = m.timed.end();
        for (auto it = m.timed.begin(); it != m.timed.end(); ++it) {
            if (it->atMs > m.now) continue;
            if (next == m.timed.end() || it->atMs < next->atMs ||
                (it->atMs == next->atMs && it->order < next->order))
                next = it;
        }
        if (next == m.timed.end()) break;
        // The action is moved out and its entry erased before the call: an action that schedules
        // another grows the vector, which would invalidate the iterator and the stored function
        // while it runs.
        auto action = std::move(next->action);
        m.timed.erase(next);
        action(self);
    }
}

// Scheduling runs nothing by itself. The action waits for the next call that pumps the script,
// even if its time has already passed.
void HeadlessPlatform::at(int64_t atMs, std::function<void(HeadlessPlatform&)> action) {
    impl_->timed.push_back(Impl::Timed{atMs, impl_->timedOrder++, std::move(action)});
}

void HeadlessPlatform::onPresent(std::function<void(HeadlessPlatform&, int)> hook) {
    impl_->presentHooks.push_back(std::move(hook));
}

void HeadlessPlatform::queueAnswer(int answer) { impl_->answers.push_back(answer); }

int64_t HeadlessPlatform::now() const { return impl_->now; }
int64_t HeadlessPlatform::millisecs() { return impl_->now; }

void HeadlessPlatform::delay(int milliseconds) {
    // A negative delay does nothing at all, whereas a delay of 0 still runs the actions already
    // due.
    if (milliseconds < 0) return;
    // The clock jumps to the end before the script runs, so after delay(100) from 0 an action set
    // for 30 sees now() as 100, not 30.
    advanceClock(*impl_, impl_->now + milliseconds);
    pumpScript(*this, *impl_);
}

TickerRef HeadlessPlatform::createTicker(int hertz) {
    return impl_->tickers.create(hertz, impl_->now);
}

// Returns the number of ticks that have fallen due since the last wait, moving the clock only when
// there are none. If 5 ticks are due and 3 were taken, it returns 2 at once; if all 5 were taken,
// the clock jumps to the next tick.
int HeadlessPlatform::waitTicker(TickerRef ticker) {
    Impl& m = *impl_;
    Ticker* t = m.tickers.find(ticker);
    if (!t) {
        pumpScript(*this, m);
        return 0;  // no such ticker: nothing will ever fall due
    }
    if (t->dueBy(m.now) <= t->taken) advanceClock(m, t->nextDueMs());
    const int64_t due = t->dueBy(m.now) - t->taken;
    // The ticks are taken before the script runs, so ticks that fall due because an action moves
    // the clock are left for the next wait. The ticker is not touched after the pump, as an action
    // may create or stop tickers.
    t->taken += due;
    pumpScript(*this, m);
    // Only the returned number is capped to fit an int; the ticker has already counted the full
    // amount as taken.
    return static_cast<int>(std::min<int64_t>(due, INT32_MAX));
}

void HeadlessPlatform::stopTicker(TickerRef ticker) { impl_->tickers.stop(ticker); }

int HeadlessPlatform::randomInt(int lo, int hi) {
    int result = impl_->random.between(lo, hi);
    impl_->randomLog.push_back(RandomCall{lo, hi, result});
    return result;
}

void HeadlessPlatform::seedRandom(uint32_t seed) { impl_->random.seed32(seed); }

// ---------------------------------------------------------------- display

bool HeadlessPlatform::openGraphics(int width, int height, int depth, int hertz) {
    Impl& m = *impl_;
    (void)width;
    (void)height;  // the picture is always the game's 640 x 480
    // Opening again is allowed and replaces the back buffer. The depth is kept as given, because
    // pointerHidden tells a window (0) from full screen by it, while the surface is 16-bit only
    // for exactly 16.
    m.graphicsOpen = true;
    m.depth = depth;
    m.pacer.setHertz(hertz);
    m.makeSurface(depth == 16 ? 16 : 32);
    return true;
}

void HeadlessPlatform::presentFrame(Present mode) {
    Impl& m = *impl_;
    // A paced present moves the clock to the time the pacer gives; other modes leave it alone. If
    // this passes the time limit, the exception leaves before the frame is logged or counted.
    if (mode == Present::Paced) advanceClock(m, m.pacer.showAt(m.now));
    if (m.options.renderPixels) {
        // The frame has to be finished before it is read back, or drawing still pending would be
        // absent from the copy. With rendering off, presented keeps the last picture it was given.
        m.canvas.finishFrame();
        m.readBack(m.presented);
    }
    m.presentLog.push_back(PresentCall{mode, m.now});
    // The first present is number 1. The hooks run after the picture and the log entry are in
    // place, so they can inspect both, and before the scripted actions.
    const int count = ++m.presentCount;
    for (auto& hook : m.presentHooks) hook(*this, count);
    pumpScript(*this, m);
}

void HeadlessPlatform::clearScreen() {
    // The drawing methods log first and render second. The log is thus the same with pixels
    // switched off, which lets a test check draws without the cost of rendering.
    impl_->logDraw(DrawCall::Clear, 0, 0, 0, 0, screenWidth, screenHeight);
    if (impl_->options.renderPixels) impl_->canvas.clear();
}

void HeadlessPlatform::setClearColour(int r, int g, int b) {
    impl_->canvas.setClearColour(r, g, b);
}
void HeadlessPlatform::setDrawColour(int r, int g, int b) { impl_->canvas.setDrawColour(r, g, b); }
void HeadlessPlatform::setDrawAlpha(float opacity) { impl_->canvas.setDrawAlpha(opacity); }
void HeadlessPlatform::setBlendMode(BlendMode mode) { impl_->canvas.setBlendMode(mode); }
void HeadlessPlatform::setViewport(int x, int y, int width, int height) {
    impl_->canvas.setViewport(x, y, width, height);
}

void HeadlessPlatform::drawImage(ImageRef image, int x, int y, int frame) {
    int w, h;
    impl_->frameSize(image, frame, w, h);
    impl_->logDraw(DrawCall::Image, image, frame, x, y, w, h);
    if (impl_->options.renderPixels) impl_->canvas.drawImage(image, x, y, frame);
}

void HeadlessPlatform::tileImage(ImageRef image, int x, int y, int frame) {
    int w, h;
    impl_->frameSize(image, frame, w, h);
    impl_->logDraw(DrawCall::Tile, image, frame, x, y, w, h);
    if (impl_->options.renderPixels) impl_->canvas.tileImage(image, x, y, frame);
}

void HeadlessPlatform::drawRect(int x, int y, int width, int height) {
    impl_->logDraw(DrawCall::Rect, 0, 0, x, y, width, height);
    if (impl_->options.renderPixels) impl_->canvas.drawRect(x, y, width, height);
}

void HeadlessPlatform::setMaskColour(int r, int g, int b) { impl_->files.setMaskColour(r, g, b); }

ImageRef HeadlessPlatform::loadImage(const std::string& path) {
    return impl_->files.loadImage(path);
}

ImageRef HeadlessPlatform::loadImageStrip(const std::string& path, int cellWidth, int cellHeight,
                                          int firstCell, int cellCount) {
    return impl_->files.loadImageStrip(path, cellWidth, cellHeight, firstCell, cellCount);
}

void HeadlessPlatform::hidePointer() { impl_->pointerHidden = true; }
void HeadlessPlatform::showPointer() { impl_->pointerHidden = false; }
void HeadlessPlatform::setAppTitle(const std::string& text) { impl_->title = text; }

// Reads the surface as it stands without finishing the frame, so call finishFrame first to see the
// latest drawing. Outside the picture, or without a renderer, the result is 0, which cannot be
// told from black.
uint32_t HeadlessPlatform::backPixel(int x, int y) const {
    const Impl& m = *impl_;
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight || !m.renderer) return 0;
    return m.pixelAt(x, y);
}

void HeadlessPlatform::setRenderPixels(bool on) { impl_->options.renderPixels = on; }

void HeadlessPlatform::finishFrame() { impl_->canvas.finishFrame(); }

uint32_t HeadlessPlatform::presentedPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return 0;
    return impl_->presented[static_cast<size_t>(y) * screenWidth + static_cast<size_t>(x)];
}

// Writes the last presented picture, not the back buffer. A relative path is resolved like the
// game's own files, and so lands in the working folder.
bool HeadlessPlatform::savePresentedPng(const std::string& path) const {
    std::vector<uint8_t> rgb(static_cast<size_t>(screenWidth) * screenHeight * 3);
    for (size_t i = 0; i < impl_->presented.size(); ++i) {
        // Each word is split into three bytes, red first: 0x123456 becomes 0x12, 0x34, 0x56. The
        // casts drop the higher bits.
        rgb[i * 3] = static_cast<uint8_t>(impl_->presented[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(impl_->presented[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(impl_->presented[i]);
    }
    png_image image;
    // libpng's simplified interface requires the structure to be zeroed and its version set before
    // use. The row stride of 0 passed below means tightly packed rows.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = screenWidth;
    image.height = screenHeight;
    image.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_file(&image, impl_->files.resolve(path).c_str(), 0, rgb.data(), 0,
                                      nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// ---------------------------------------------------------------- input

void HeadlessPlatform::pressKey(int keyCode) {
    // A key press is two separate facts: a hit, which keyHit takes, and the held state, which
    // keyDown reads. setKeyHeld and addKeyHits set one without the other.
    impl_->input.addKeyHits(keyCode, 1);
    impl_->input.setKeyHeld(keyCode, true);
}
void HeadlessPlatform::releaseKey(int keyCode) { impl_->input.keyWentUp(keyCode); }
void HeadlessPlatform::setKeyHeld(int keyCode, bool held) {
    impl_->input.setKeyHeld(keyCode, held);
}
void HeadlessPlatform::addKeyHits(int keyCode, int count) {
    impl_->input.addKeyHits(keyCode, count);
}

void HeadlessPlatform::setJoyAxes(int port, float x, float y) {
    if (port < 0 || port >= InputState::portCount) return;
    // NaN is caught first because std::clamp would not bring it into range; it becomes a centred
    // axis. Other values are limited to -1 to 1, so 3.5 is stored as 1.
    auto clampAxis = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    impl_->pads[static_cast<size_t>(port)].x = clampAxis(x);
    impl_->pads[static_cast<size_t>(port)].y = clampAxis(y);
}

void HeadlessPlatform::addJoyHits(int port, int button, int count) {
    if (port < 0 || port >= InputState::portCount) return;
    // Hits for a port with no pad are dropped, so they cannot show up later when a pad is attached
    // there.
    if (!impl_->pads[static_cast<size_t>(port)].attached) return;
    impl_->input.addButtonHits(port, button, count);
}

// The new pad takes the lowest free port with centred axes. When the ports are full, nothing
// happens.
void HeadlessPlatform::attachJoypad() {
    for (auto& pad : impl_->pads) {
        if (!pad.attached) {
            pad = Impl::Pad{true, 0, 0};
            return;
        }
    }
}

// Leaves a gap: pads on higher ports keep their numbers until the game next calls countJoypads.
void HeadlessPlatform::detachJoypad(int port) {
    if (port < 0 || port >= InputState::portCount) return;
    impl_->pads[static_cast<size_t>(port)] = Impl::Pad{};
    impl_->input.clearPort(port);
}

void HeadlessPlatform::focusLost() { impl_->input.flush(); }
void HeadlessPlatform::focusGained() { impl_->input.flush(); }
void HeadlessPlatform::typeText(const std::string& text) { impl_->input.textTyped(text); }
bool HeadlessPlatform::textInputOn() const { return impl_->input.textInputOn(); }

void HeadlessPlatform::startTextInput() { impl_->input.setTextInput(true); }
void HeadlessPlatform::stopTextInput() { impl_->input.setTextInput(false); }
std::string HeadlessPlatform::takeTypedText() {
    pumpScript(*this, *impl_);
    return impl_->input.takeTyped();
}

// ---------------------------------------------------------------- online battles

void HeadlessPlatform::setNetLinkFactory(std::function<std::unique_ptr<NetLink>()> factory) {
    impl_->netLinkFactory = std::move(factory);
}
void HeadlessPlatform::setRoomLinkFactory(
    std::function<std::unique_ptr<RoomLink>(const RoomLinkSettings&)> factory) {
    impl_->roomLinkFactory = std::move(factory);
}
std::unique_ptr<RoomLink> HeadlessPlatform::openRoomLink(const RoomLinkSettings& settings) {
    // Without a factory, or after an empty one is set, the real link is created. Tests that must
    // stay off the network have to install a factory first; openNetLink works the same way.
    return impl_->roomLinkFactory ? impl_->roomLinkFactory(settings) : createRoomLink(settings);
}
void HeadlessPlatform::setLocalAddresses(std::vector<std::string> addresses) {
    impl_->localAddresses = std::move(addresses);
}
std::unique_ptr<NetLink> HeadlessPlatform::openNetLink() {
    return impl_->netLinkFactory ? impl_->netLinkFactory() : createUdpLink();
}
std::vector<std::string> HeadlessPlatform::localAddresses() { return impl_->localAddresses; }

// The input queries run the script first, so an action due at the current time already counts in
// the answer. That also lets scripted input arrive in a loop that polls without waiting.
int HeadlessPlatform::keyHit(int keyCode) {
    pumpScript(*this, *impl_);
    return impl_->input.takeKeyHits(keyCode);
}

int HeadlessPlatform::keyDown(int keyCode) {
    pumpScript(*this, *impl_);
    return impl_->input.keyHeld(keyCode);
}

void HeadlessPlatform::flushInput() {
    pumpScript(*this, *impl_);
    impl_->input.flush();
}

int HeadlessPlatform::joyHit(int button, int port) {
    pumpScript(*this, *impl_);
    // The arguments swap places here: the platform takes the button first, InputState the port
    // first.
    return impl_->input.takeButtonHits(port, button);
}

float HeadlessPlatform::joyAxisX(int port) {
    pumpScript(*this, *impl_);
    if (port < 0 || port >= InputState::portCount) return 0;
    return impl_->pads[static_cast<size_t>(port)].x;
}

float HeadlessPlatform::joyAxisY(int port) {
    pumpScript(*this, *impl_);
    if (port < 0 || port >= InputState::portCount) return 0;
    return impl_->pads[static_cast<size_t>(port)].y;
}

int HeadlessPlatform::countJoypads() {
    pumpScript(*this, *impl_);
    // Ports are handed out again in order, closing any gap a removed pad left.
    Impl& m = *impl_;
    // count is both the number of pads seen and the next port to fill. With port 0 empty and a pad
    // on port 1, the pad and its axes move to port 0 and the result is 1.
    int count = 0;
    for (int port = 0; port < InputState::portCount; ++port) {
        if (!m.pads[static_cast<size_t>(port)].attached) continue;
        if (port != count) {
            m.pads[static_cast<size_t>(count)] = m.pads[static_cast<size_t>(port)];
            m.pads[static_cast<size_t>(port)] = Impl::Pad{};
            // Both ports are cleared so that button hits counted under the old numbering are not
            // credited to the wrong pad.
            m.input.clearPort(count);
            m.input.clearPort(port);
        }
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------- audio

SoundRef HeadlessPlatform::loadSound(const std::string& path, int looping) {
    return impl_->files.loadSound(path, looping);
}

ChannelRef HeadlessPlatform::playSound(SoundRef sound) {
    ChannelRef channel = 0;
    // A handle with no sound behind it leaves the channel at 0, and the attempt is still logged.
    // The log entry comes after the play because it records the channel the mixer returned.
    if (auto data = impl_->files.sound(sound)) channel = impl_->mixer.play(std::move(data));
    impl_->soundLog.push_back(SoundCall{SoundCall::Play, sound, channel, 0});
    return channel;
}

ChannelRef HeadlessPlatform::allocChannel() {
    ChannelRef channel = impl_->mixer.allocate();
    impl_->soundLog.push_back(SoundCall{SoundCall::Alloc, 0, channel, 0});
    return channel;
}

void HeadlessPlatform::stopChannel(ChannelRef channel) {
    impl_->soundLog.push_back(SoundCall{SoundCall::Stop, 0, channel, 0});
    impl_->mixer.stop(channel);
}

void HeadlessPlatform::setChannelVolume(ChannelRef channel, float volume) {
    impl_->soundLog.push_back(SoundCall{SoundCall::Volume, 0, channel, volume});
    impl_->mixer.setVolume(channel, volume);
}

void HeadlessPlatform::setChannelPan(ChannelRef channel, float pan) {
    impl_->soundLog.push_back(SoundCall{SoundCall::Pan, 0, channel, pan});
    impl_->mixer.setPan(channel, pan);
}

// Sound advances only as the caller pulls frames; moving the virtual clock does not touch the
// mixer. A test that wants both in step has to mix the matching number of frames itself.
void HeadlessPlatform::mix(int16_t* stereoOut, int frames) { impl_->mixer.mix(stereoOut, frames); }
int HeadlessPlatform::activeVoices() const { return impl_->mixer.activeVoices(); }

std::vector<int16_t> HeadlessPlatform::soundPcm(SoundRef sound) const {
    auto data = impl_->files.sound(sound);
    return data ? data->pcm : std::vector<int16_t>{};
}

SoundRef HeadlessPlatform::addSoundPcm(std::vector<int16_t> stereo, int looping,
                                       const std::string& name) {
    // Samples come in left and right pairs. Fewer than two make no frame and give handle 0; an odd
    // one at the end is dropped, so 5 samples become 5 / 2 * 2 = 4.
    if (stereo.size() < 2) return 0;
    stereo.resize(stereo.size() / 2 * 2);
    auto sound = std::make_shared<SoundData>();
    sound->path = name;
    sound->looping = looping != 0;
    sound->pcm = std::move(stereo);
    return impl_->files.addSound(std::move(sound));
}

std::string HeadlessPlatform::soundPath(SoundRef sound) const {
    auto data = impl_->files.sound(sound);
    return data ? data->path : std::string();
}

std::string HeadlessPlatform::imagePath(ImageRef image) const {
    const Picture* p = impl_->canvas.picture(image);
    return p ? p->path : std::string();
}

// ---------------------------------------------------------------- files, boxes, process

bool HeadlessPlatform::isRegularFile(const std::string& path) {
    return impl_->files.isRegularFile(path);
}

std::optional<std::vector<uint8_t>> HeadlessPlatform::readFile(const std::string& path,
                                                               size_t maxBytes) {
    return impl_->files.readFile(path, maxBytes);
}

bool HeadlessPlatform::writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
    return impl_->files.writeFileAtomic(path, bytes);
}

int HeadlessPlatform::askYesNoCancel(const std::string& text) {
    // The question is recorded even when no answer is queued, in which case the result is -1.
    // Queued answers are used up in the order they were added.
    impl_->questions.push_back(text);
    if (impl_->answers.empty()) return -1;
    int answer = impl_->answers.front();
    impl_->answers.pop_front();
    return answer;
}

void HeadlessPlatform::showError(const std::string& text) { impl_->errors.push_back(text); }

// Throws instead of ending the process, so a test can catch the status and go on to inspect the
// platform. Code between here and the catch must let the exception through.
void HeadlessPlatform::endProgram(int status) { throw ProgramEnded{status}; }

bool HeadlessPlatform::keepsPictureAfterQuit() const { return impl_->options.keepsPictureAfterQuit; }

std::string HeadlessPlatform::lastError() const { return impl_->lastError; }

const std::vector<std::string>& HeadlessPlatform::questions() const { return impl_->questions; }
const std::vector<std::string>& HeadlessPlatform::errorsShown() const { return impl_->errors; }
bool HeadlessPlatform::graphicsOpen() const { return impl_->graphicsOpen; }
int HeadlessPlatform::graphicsDepth() const { return impl_->depth; }
// As on the real display: full screen never shows the pointer.
bool HeadlessPlatform::pointerHidden() const {
    // At depth 16, for instance, this is true even after showPointer; at depth 0 the game's last
    // hidePointer or showPointer decides.
    return impl_->pointerHidden || (impl_->graphicsOpen && impl_->depth != 0);
}
const std::string& HeadlessPlatform::appTitle() const { return impl_->title; }
std::vector<DrawCall>& HeadlessPlatform::drawLog() { return impl_->drawLog; }
std::vector<SoundCall>& HeadlessPlatform::soundLog() { return impl_->soundLog; }
std::vector<RandomCall>& HeadlessPlatform::randomLog() { return impl_->randomLog; }
std::vector<PresentCall>& HeadlessPlatform::presentLog() { return impl_->presentLog; }

// Empties the four call logs only. Questions, errors and the present count are kept, so the
// numbers passed to the present hooks go on rising.
void HeadlessPlatform::clearLogs() {
    impl_->drawLog.clear();
    impl_->soundLog.clear();
    impl_->randomLog.clear();
    impl_->presentLog.clear();
}

}  // namespace quindle
