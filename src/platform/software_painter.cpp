// The software painter: SDL's software renderer, with the cheapest copies straight onto the
// frame's pixels where the platform hands them over. A frame in a format pictures are copied
// in as memory is put off until it is shown: where the frame before still stands in the
// pixels, only what its redraw plan names is drawn again.
#include <algorithm>
#include <cstring>

#include "platform/painter.h"
#include "platform/redraw_plan.h"
#include "platform/software_blits.h"

namespace quindle {

namespace {

PlanRect planRect(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

class SoftwarePainter final : public Painter {
public:
    SoftwarePainter(SDL_Renderer* renderer, Uint32 format, int width, int height,
                    std::function<SDL_Surface*()> surface, PictureCache& cache)
        : renderer_(renderer),
          format_(format),
          width_(width),
          height_(height),
          surface_(std::move(surface)),
          cache_(cache) {}
    ~SoftwarePainter() override { cache_.holdUsed(false); }

    bool copiesMemory() const override { return copiesAsMemory(format_); }
    void setClip(const SDL_Rect& clip) override {
        wantedClip_ = clip;
        if (!records()) useClip(clip);
    }
    void clear(uint32_t rgb) override;
    void image(const PictureDraw& d) override;
    void tile(const PictureDraw& d) override;
    void rect(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
              uint8_t alpha) override;
    void settle() override;
    void destinationChanged() override { blank_ = recordBlank_ = stands_ = lastFaded_ = false; }

private:
    // A background copied from a sheet straight onto the frame, held back like a clear: a
    // picture drawn as runs next leaves out the pixels it covers itself.
    struct HeldSheet {
        MadeKey key;
        int frameHeight;
        int srcX, srcY;
        SDL_Rect area;
    };
    // One draw of a frame put off until the frame is shown, with what it is drawn from.
    struct Op {
        enum class Kind : uint8_t { Clear, Image, Tile, Rect } kind;
        SDL_Rect clip;
        PictureDraw draw{};  // an image or a tile
        SDL_Rect area{};     // a rectangle, inside the clip rectangle
        BlendMode blend = BlendMode::Masked;
        uint8_t r = 0, g = 0, b = 0, alpha = 255;
        uint32_t rgb = 0;         // a clear
        uint32_t sheetHoles = 0;  // a tile's sheet: bit 24 and the colour in its holes, if any
        // The runs, copy or sheet a redraw copies from; null: it goes through the renderer.
        const Made* made = nullptr;
    };
    // Draws are put off for a plan; not while frames are drawn whole anyway, and the next
    // frame will not plan either (it needs this one's draws only when it does).
    bool records() const { return copiesAsMemory(format_) && framesWithoutPlan_ < 2; }
    // Translucent rectangles are blended by our own loop in this format.
    bool blendsRects() const { return format_ == SDL_PIXELFORMAT_RGB888; }
    void record(Op op);
    PlannedDraw plannedDraw(const Op& op) const;
    // A translucent rectangle over the whole screen, blended by our own loop: a fade.
    bool isFade(const Op& op) const {
        return op.kind == Op::Kind::Rect && op.blend == BlendMode::Alpha && op.alpha > 0 &&
               op.alpha < 255 && blendsRects() &&
               planRect(op.area) == PlanRect{0, 0, width_, height_};
    }
    // The last of the draws that hides the whole screen; draws.size() when none does.
    size_t hidesScreenFrom(const std::vector<PlannedDraw>& draws) const {
        size_t last = draws.size();
        for (size_t i = 0; i < draws.size(); ++i)
            if (draws[i].hides == Hides::All && draws[i].area == PlanRect{0, 0, width_, height_})
                last = i;
        return last;
    }
    void playWhole(size_t count);
    void playPlan(const RedrawPlan& plan, SDL_Surface* onto);
    void keepUnfaded(SDL_Surface* onto, const PixelRegion* only);
    void restoreUnfaded(SDL_Surface* onto, const PixelRegion* only);
    void copyRows(SDL_Surface* onto, bool toUnfaded, const PixelRegion* only);
    void replay(const Op& op, const PlannedDraw& planned, const RedrawPlan& plan,
                const PlanRect& rectangle, SDL_Surface* onto);
    void useClip(const SDL_Rect& clip);

    void clearNow(uint32_t rgb) {
        heldSheet_ = false;
        blank_ = clearPending_ = true;
        blankColour_ = rgb;
    }
    void imageNow(const PictureDraw& d);
    void tileNow(const PictureDraw& d);
    void tileThroughRenderer(const PictureDraw& d);
    void rectNow(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
                 uint8_t alpha);
    void settleNow();
    SDL_Surface* directSurface() const;
    const Made* runsOf(const PictureDraw& d, const SDL_PixelFormat& like);
    const Made* copyOf(const PictureDraw& d);
    // The sheet for tiling the frame over a whole clip rectangle with opaque pixels only (its
    // holes filled with the blank colour when drawn on a freshly cleared screen); null where
    // tiling it leaves pixels that blend or show what lies beneath.
    const Made* sheetFor(const PictureDraw& d, bool blank, uint32_t blankColour, MadeKey& key);
    bool tileFromSheet(const PictureDraw& d);
    void settleClear();
    void copyHeldSheet(SDL_Surface* onto, const Made* over, int x, int y);
    void copyHeldSheetByRenderer();

    SDL_Renderer* renderer_;
    Uint32 format_;
    int width_, height_;
    std::function<SDL_Surface*()> surface_;
    PictureCache& cache_;
    SDL_Rect clip_{};
    // Nothing drawn since the last clear: every pixel is blankColour_.
    bool blank_ = false;
    bool clearPending_ = false;
    uint32_t blankColour_ = 0;
    bool heldSheet_ = false;
    HeldSheet held_{};
    SDL_Rect wantedClip_{};  // as last given; clip_ is the one the drawing now uses
    // The frame being put off, and whether each of its draws was given what a redraw needs.
    std::vector<Op> ops_;
    bool opsPlannable_ = true;
    bool recordBlank_ = false;  // blank_ as the draws put off so far will leave it
    uint32_t recordBlankColour_ = 0;
    // The pixels hold what the last frame's draws (lastDraws_) put down, at lastPixels_.
    bool stands_ = false;
    std::vector<PlannedDraw> lastDraws_;
    const void* lastPixels_ = nullptr;
    // Frames still to be drawn whole before the next plan is tried.
    static constexpr int framesDrawnWholeAfterChange = 15;
    int framesWithoutPlan_ = 0;
    bool drewAtOnce_ = false;  // draws went straight onto the pixels since the last plan's frame
    std::vector<PlannedDraw> draws_;  // this frame's, kept for its capacity
    PlanMemory planMemory_;
    // The last frame ended in a fade, left out of lastDraws_: the pixels beneath the fade are
    // in unfaded_ (rows width_ pixels long). A frame of the same picture under another fade
    // is then one blend of them, and a frame that hides the whole screen is planned on them.
    bool lastFaded_ = false;
    std::vector<uint32_t> unfaded_;
};

PlanRect overlap(const PlanRect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

uint64_t rectWord(const SDL_Rect& r) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(r.x)) << 48) |
           (static_cast<uint64_t>(static_cast<uint16_t>(r.y)) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(r.w)) << 16) | static_cast<uint16_t>(r.h);
}

uint64_t placeWord(int x, int y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

uint32_t* pixelRow(SDL_Surface* onto, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(onto->pixels) +
                                       static_cast<ptrdiff_t>(y) * onto->pitch);
}

// The frame's pixels when the platform hands them over as they are at the moment.
SDL_Surface* SoftwarePainter::directSurface() const {
    SDL_Surface* s = surface_ ? surface_() : nullptr;
    if (!s || s->w != width_ || s->h != height_ || s->format->format != format_ || SDL_MUSTLOCK(s))
        return nullptr;
    return s;
}

// One frame of a picture, tinted, as runs (a frame of its own: runs out of a wide strip would
// walk every row across the whole strip), with the pixels SDL's run-length blit writes.
const Made* SoftwarePainter::runsOf(const PictureDraw& d, const SDL_PixelFormat& like) {
    const MadeKey key{d.image, d.frame, MadeKind::Runs, d.tint.key(), 0};
    if (const Made* made = cache_.find(key)) return made;
    const Picture& p = d.held->picture;
    const FrameRect& f = p.frames[static_cast<size_t>(d.frame)];
    std::vector<uint32_t> px(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    for (int ty = 0; ty < f.height; ++ty)
        for (int tx = 0; tx < f.width; ++tx)
            px[static_cast<size_t>(ty) * f.width + static_cast<size_t>(tx)] = bakedPixel(
                p.argb[static_cast<size_t>(f.y + ty) * p.width + static_cast<size_t>(f.x + tx)],
                d.tint);
    SDL_Surface* surface = makeRunSurface(f.width, f.height, px);
    if (!surface) return nullptr;
    Made made;
    made.width = f.width;
    made.height = f.height;
    made.pixels = runPixels(surface, like);
    SDL_FreeSurface(surface);
    if (made.pixels.empty()) return nullptr;
    made.spans.resize(static_cast<size_t>(f.height));
    for (int ty = 0; ty < f.height; ++ty) {
        const uint32_t* line = px.data() + static_cast<size_t>(ty) * f.width;
        for (int tx = 0; tx < f.width;) {
            if ((line[tx] >> 24) == 0) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < f.width && (line[tx] >> 24) != 0) ++tx;
            made.spans[static_cast<size_t>(ty)].emplace_back(start, tx);
        }
    }
    // Rows of bits pay where spans are many to a word of them (a play field's holes).
    size_t spanCount = 0;
    for (const auto& row : made.spans) spanCount += row.size();
    made.rowWords = (f.width + 63) / 64;
    if (spanCount <= static_cast<size_t>(made.rowWords) * static_cast<size_t>(f.height))
        return cache_.add(key, std::move(made));
    made.rowBits.assign(static_cast<size_t>(made.rowWords) * static_cast<size_t>(f.height), 0);
    for (int ty = 0; ty < f.height; ++ty)
        for (const auto& [s0, s1] : made.spans[static_cast<size_t>(ty)])
            for (int tx = s0; tx < s1; ++tx)
                made.rowBits[static_cast<size_t>(ty) * made.rowWords +
                             static_cast<size_t>(tx >> 6)] |= 1ull << (tx & 63);
    return cache_.add(key, std::move(made));
}

// An opaque picture, tinted, in the frame's format by SDL's own conversion.
const Made* SoftwarePainter::copyOf(const PictureDraw& d) {
    const MadeKey key{d.image, -1, MadeKind::Copy, d.tint.key(), 0};
    if (const Made* made = cache_.find(key)) return made;
    const Picture& p = d.held->picture;
    std::vector<uint32_t> px(p.argb);
    for (uint32_t& v : px) v = bakedPixel(v, d.tint);
    Made made;
    made.width = p.width;
    made.height = p.height;
    made.pixels = convertOpaque(format_, p.width, p.height, px.data());
    if (made.pixels.empty()) return nullptr;
    return cache_.add(key, std::move(made));
}

void SoftwarePainter::imageNow(const PictureDraw& d) {
    const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
    SDL_Surface* onto = d.way == Way::Runs || d.way == Way::Copy ? directSurface() : nullptr;
    if (d.way == Way::Runs && onto) {
        if (const Made* runs = runsOf(d, *onto->format)) {
            settleClear();
            SDL_RenderFlush(renderer_);  // what was drawn before lands first
            if (heldSheet_) copyHeldSheet(onto, runs, d.x, d.y);
            const SpanPicture picture{&runs->spans, runs->pixels.data(), runs->width};
            copySpans(picture, onto, clip_, d.x, d.y);
            blank_ = false;
            return;
        }
    }
    settleNow();
    blank_ = false;
    if (d.way == Way::Copy && onto) {
        if (const Made* copy = copyOf(d)) {
            SDL_RenderFlush(renderer_);
            copyBlock(copy->pixels.data() + static_cast<size_t>(f.y) * copy->width + f.x,
                      copy->width, f.width, f.height, onto, clip_, d.x, d.y);
            return;
        }
    }
    SDL_Texture* t = pictureTexture(renderer_, cache_, d, copiesAsMemory(format_) ? format_ : 0);
    if (t) renderFrame(renderer_, t, d, f, d.x, d.y);
}

void SoftwarePainter::tileNow(const PictureDraw& d) {
    if (heldSheet_) settleNow();  // the new sheet goes over the held one
    if (tileFromSheet(d)) {
        blank_ = false;
        return;
    }
    settleNow();
    blank_ = false;
    tileThroughRenderer(d);
}

// Copies of the frame through the renderer over the clip rectangle, on the grid the copy with
// its corner on the draw's (x, y) fixes.
void SoftwarePainter::tileThroughRenderer(const PictureDraw& d) {
    SDL_Texture* t = pictureTexture(renderer_, cache_, d, copiesAsMemory(format_) ? format_ : 0);
    if (!t) return;
    const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
    const int64_t startX = clip_.x - sheetOffset(clip_.x, d.x, f.width);
    const int64_t startY = clip_.y - sheetOffset(clip_.y, d.y, f.height);
    for (int64_t ty = startY; ty < clip_.y + clip_.h; ty += f.height)
        for (int64_t tx = startX; tx < clip_.x + clip_.w; tx += f.width)
            renderFrame(renderer_, t, d, f, static_cast<int>(tx), static_cast<int>(ty));
}

const Made* SoftwarePainter::sheetFor(const PictureDraw& d, bool blank, uint32_t blankColour,
                                      MadeKey& key) {
    const bool masked = d.blend == BlendMode::Masked;
    if (!masked && d.blend != BlendMode::Alpha) return nullptr;
    const Picture& p = d.held->picture;
    // A translucent tile, or one with translucent pixels, blends.
    if (!masked && (d.tint.alpha != 255 || p.partialAlpha)) return nullptr;
    const FrameRect& f = p.frames[static_cast<size_t>(d.frame)];
    if (f.width > width_ || f.height > height_) return nullptr;  // a few copies anyway
    // Holes in the tile show what lies beneath: known only on a freshly cleared screen.
    const bool holes = !d.held->opaque;
    if (holes && !blank) return nullptr;
    key = MadeKey{d.image, d.frame, MadeKind::Sheet, d.tint.key(),
                  holes ? (1u << 24) | blankColour : 0};
    if (const Made* sheet = cache_.find(key)) return sheet;
    // The sheet holds each row of the frame once, repeated across the screen and a frame more:
    // small enough that the rows read stay in the processor's cache. An odd width makes rows no
    // multiple of 8 bytes long, so SDL copies them with the C library's memcpy instead of its
    // own slower 8-byte loop.
    const int sheetWidth = (width_ + f.width) | 1, sheetHeight = f.height;
    std::vector<uint32_t> px(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    for (int ty = 0; ty < f.height; ++ty) {
        for (int tx = 0; tx < f.width; ++tx) {
            uint32_t v = bakedPixel(
                p.argb[static_cast<size_t>(f.y + ty) * p.width + static_cast<size_t>(f.x + tx)],
                d.tint);
            if ((v >> 24) == 0) v = 0xFF000000u | blankColour;
            if ((v >> 24) != 255) return nullptr;  // a partly transparent pixel blends
            px[static_cast<size_t>(ty) * f.width + static_cast<size_t>(tx)] = v;
        }
    }
    const std::vector<uint32_t> all = repeatFrame(px, f.width, f.height, sheetWidth, sheetHeight);
    Made made;
    made.width = sheetWidth;
    made.height = sheetHeight;
    if (copiesAsMemory(format_)) {
        made.pixels = convertOpaque(format_, sheetWidth, sheetHeight, all.data());
        made.texture = makeOpaqueTexture(renderer_, format_, sheetWidth, sheetHeight, made.pixels);
    } else {
        made.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, sheetWidth, sheetHeight);
        if (made.texture) SDL_UpdateTexture(made.texture, nullptr, all.data(), sheetWidth * 4);
    }
    if (!made.texture) return nullptr;
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_NONE);
    return cache_.add(key, std::move(made));
}

// Tiling that leaves every pixel of the clip rectangle opaque is one copy out of a sheet of the
// frame repeated: the same pixels as dozens of copies of the frame.
bool SoftwarePainter::tileFromSheet(const PictureDraw& d) {
    MadeKey key{};
    const Made* sheet = sheetFor(d, blank_, blankColour_, key);
    if (!sheet) return false;
    const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
    // A copy over the whole screen hides a clear held back: it need not be done at all.
    if (clip_.x == 0 && clip_.y == 0 && clip_.w == width_ && clip_.h == height_)
        clearPending_ = false;
    else
        settleNow();
    const int srcX = sheetOffset(clip_.x, d.x, f.width);
    const int srcY = sheetOffset(clip_.y, d.y, f.height);
    held_ = HeldSheet{key, f.height, srcX, srcY, clip_};
    if (!sheet->pixels.empty() && directSurface()) {
        heldSheet_ = true;
        cache_.pin(&held_.key);
        return true;
    }
    copyHeldSheetByRenderer();
    return true;
}

void SoftwarePainter::rectNow(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g,
                              uint8_t b, uint8_t alpha) {
    settleNow();
    blank_ = false;
    // A translucent rectangle (a fade) blended by our own loop, to the same pixels as SDL's.
    if (blend == BlendMode::Alpha && alpha < 255) {
        if (SDL_Surface* onto = directSurface()) {
            SDL_RenderFlush(renderer_);
            if (blendRect(onto, area, r, g, b, alpha)) return;
        }
    }
    renderRect(renderer_, area, blend, r, g, b, alpha);
}

void SoftwarePainter::settleClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, static_cast<uint8_t>(blankColour_ >> 16),
                           static_cast<uint8_t>(blankColour_ >> 8),
                           static_cast<uint8_t>(blankColour_), 255);
    SDL_RenderClear(renderer_);  // the whole frame, whatever the clip rectangle
}

void SoftwarePainter::settleNow() {
    settleClear();
    if (!heldSheet_) return;
    if (SDL_Surface* onto = directSurface()) {
        SDL_RenderFlush(renderer_);
        copyHeldSheet(onto, nullptr, 0, 0);
        return;
    }
    // The window's pixels went away (it was resized): through the renderer after all.
    copyHeldSheetByRenderer();
}

// The held sheet through the renderer, down its area in bands of at most a frame's height.
void SoftwarePainter::copyHeldSheetByRenderer() {
    heldSheet_ = false;
    cache_.pin(nullptr);
    const Made* sheet = cache_.find(held_.key);
    if (!sheet) return;
    SDL_RenderSetClipRect(renderer_, &held_.area);
    const SDL_Rect& a = held_.area;
    int srcY = held_.srcY;
    for (int top = a.y; top < a.y + a.h; top += held_.frameHeight - srcY, srcY = 0) {
        const int rows = std::min(held_.frameHeight - srcY, a.y + a.h - top);
        const SDL_Rect src{held_.srcX, srcY, a.w, rows};
        const SDL_Rect dst{a.x, top, a.w, rows};
        SDL_RenderCopy(renderer_, sheet->texture, &src, &dst);
    }
    SDL_RenderSetClipRect(renderer_, &clip_);
}

// The held sheet's rows, less the opaque spans of `over` drawn with its corner at (x, y) inside
// the clip rectangle: those pixels are about to be drawn over.
void SoftwarePainter::copyHeldSheet(SDL_Surface* onto, const Made* over, int x, int y) {
    heldSheet_ = false;
    cache_.pin(nullptr);
    const Made* sheet = cache_.find(held_.key);
    if (!sheet) return;
    const SDL_Rect& a = held_.area;
    const int overTop = over ? std::max(y, clip_.y) : 0;
    const int overBottom =
        over ? std::min(y + static_cast<int>(over->spans.size()), clip_.y + clip_.h) : 0;
    for (int row = a.y; row < a.y + a.h; ++row) {
        uint8_t* to =
            static_cast<uint8_t*>(onto->pixels) + static_cast<ptrdiff_t>(row) * onto->pitch;
        // The sheet's pixels for this row, from the area's left edge.
        const uint32_t* from =
            sheet->pixels.data() +
            static_cast<size_t>((held_.srcY + row - a.y) % held_.frameHeight) * sheet->width +
            static_cast<size_t>(held_.srcX);
        if (row < overTop || row >= overBottom) {
            copyStreaming(to + a.x * 4, reinterpret_cast<const uint8_t*>(from), a.w * 4);
            continue;
        }
        // Pieces of a row by plain stores: streaming stores of part of a cache line each cost
        // a read of the whole line from memory. Making such a row whole in a buffer of our own,
        // picture and all, and streaming it out in one go measured slower in a real window, as
        // did plain stores for the whole rows above.
        int done = a.x;
        for (const auto& [s0, s1] : over->spans[static_cast<size_t>(row - y)]) {
            const int c0 = std::clamp(x + s0, std::max(clip_.x, a.x), a.x + a.w);
            const int c1 =
                std::clamp(x + s1, std::max(clip_.x, a.x), std::min(clip_.x + clip_.w, a.x + a.w));
            if (c1 <= c0) continue;
            if (c0 > done)
                copyPixels(reinterpret_cast<uint32_t*>(to) + done, from + (done - a.x), c0 - done);
            done = std::max(done, c1);
        }
        if (a.x + a.w > done)
            copyPixels(reinterpret_cast<uint32_t*>(to) + done, from + (done - a.x),
                       a.x + a.w - done);
    }
    endStreaming();
}

void SoftwarePainter::useClip(const SDL_Rect& clip) {
    clip_ = clip;
    SDL_RenderSetClipRect(renderer_, &clip_);
}

void SoftwarePainter::clear(uint32_t rgb) {
    if (!records()) return clearNow(rgb);
    Op op{Op::Kind::Clear, wantedClip_};
    op.rgb = rgb;
    record(op);
}

void SoftwarePainter::image(const PictureDraw& d) {
    if (!records()) return imageNow(d);
    Op op{Op::Kind::Image, wantedClip_};
    op.draw = d;
    record(op);
}

void SoftwarePainter::tile(const PictureDraw& d) {
    if (!records()) return tileNow(d);
    Op op{Op::Kind::Tile, wantedClip_};
    op.draw = d;
    record(op);
}

void SoftwarePainter::rect(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
                           uint8_t alpha) {
    if (!records()) return rectNow(area, blend, r, g, b, alpha);
    Op op{Op::Kind::Rect, wantedClip_};
    op.area = area;
    op.blend = blend;
    op.r = r, op.g = g, op.b = b, op.alpha = alpha;
    record(op);
}

// Puts a draw off with what a redraw of part of it copies from, looked up now and held in the
// cache until the frame is drawn.
void SoftwarePainter::record(Op op) {
    if (ops_.empty()) {
        cache_.holdUsed(true);
        opsPlannable_ = true;
        recordBlank_ = blank_;
        recordBlankColour_ = blankColour_;
    }
    switch (op.kind) {
        case Op::Kind::Clear:
            recordBlank_ = true;
            recordBlankColour_ = op.rgb;
            break;
        case Op::Kind::Image:
            if (op.draw.way == Way::Runs) {
                SDL_Surface* onto = directSurface();
                if (onto)
                    op.made = runsOf(op.draw, *onto->format);
                else
                    opsPlannable_ = false;
            } else if (op.draw.way == Way::Copy) {
                op.made = copyOf(op.draw);
            }
            recordBlank_ = false;
            break;
        case Op::Kind::Tile: {
            MadeKey key{};
            op.made = sheetFor(op.draw, recordBlank_, recordBlankColour_, key);
            if (op.made && op.made->pixels.empty()) op.made = nullptr;
            op.sheetHoles = key.extra;
            recordBlank_ = false;
            break;
        }
        case Op::Kind::Rect:
            recordBlank_ = false;
            break;
    }
    ops_.push_back(op);
}

// A put-off draw as the redraw plan sees it: what decides its pixels, where it may touch, what
// it hides, and how it can be drawn again in part.
PlannedDraw SoftwarePainter::plannedDraw(const Op& op) const {
    PlannedDraw p;
    const uint64_t clip = rectWord(op.clip);
    switch (op.kind) {
        case Op::Kind::Clear:
            p.what = {1, op.rgb};
            p.area = {0, 0, width_, height_};  // whatever the clip rectangle
            p.hides = Hides::All;
            return p;
        case Op::Kind::Image: {
            const PictureDraw& d = op.draw;
            const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
            p.what = {2 | (static_cast<uint64_t>(d.way) << 8),
                      (static_cast<uint64_t>(d.image) << 32) | static_cast<uint32_t>(d.frame),
                      placeWord(d.x, d.y), (static_cast<uint64_t>(d.blend) << 40) | d.tint.key(),
                      clip};
            p.area = overlap({d.x, d.y, f.width, f.height}, op.clip);
            if (op.made && d.way == Way::Runs) {
                p.spans = &op.made->spans;
                if (!op.made->rowBits.empty()) {
                    p.bits = op.made->rowBits.data();
                    p.bitWords = op.made->rowWords;
                }
                p.x = d.x;
                p.y = d.y;
                p.hides = Hides::Spans;
            } else if (op.made && d.way == Way::Copy) {
                p.hides = Hides::All;
            } else {
                p.clipsToRectangle = true;
            }
            return p;
        }
        case Op::Kind::Tile: {
            const PictureDraw& d = op.draw;
            // A sheet's holes hold the colour of the clear beneath it.
            const uint64_t sheet =
                op.made ? (1ull << 63) | (static_cast<uint64_t>(op.sheetHoles) << 8) : 0;
            p.what = {
                3 | sheet, (static_cast<uint64_t>(d.image) << 32) | static_cast<uint32_t>(d.frame),
                placeWord(d.x, d.y), (static_cast<uint64_t>(d.blend) << 40) | d.tint.key(), clip};
            p.area = planRect(op.clip);
            if (op.made)
                p.hides = Hides::All;
            else
                p.clipsToRectangle = true;
            return p;
        }
        case Op::Kind::Rect:
            p.what = {
                4 | (static_cast<uint64_t>(op.blend) << 8) | (static_cast<uint64_t>(op.r) << 16) |
                    (static_cast<uint64_t>(op.g) << 24) | (static_cast<uint64_t>(op.b) << 32) |
                    (static_cast<uint64_t>(op.alpha) << 40),
                rectWord(op.area), clip};
            p.area = planRect(op.area);
            if (op.blend == BlendMode::Masked || op.blend == BlendMode::Solid)
                p.hides = Hides::All;
            else if (!(op.blend == BlendMode::Alpha && op.alpha < 255 && blendsRects()))
                p.clipsToRectangle = true;
            return p;
    }
    return p;
}

void SoftwarePainter::settle() {
    if (ops_.empty()) {
        if (framesWithoutPlan_ > 0) {
            // Drawn as it came: what the pixels hold is not what lastDraws_ says, nor what
            // the draws put off after this (in the same frame, when it was read early) will.
            stands_ = false;
            drewAtOnce_ = true;
            --framesWithoutPlan_;
        }
        return settleNow();
    }
    SDL_Surface* onto = directSurface();
    // A fade is blended last, from the picture beneath it kept aside, and left out of
    // the plan: from frame to frame only its opacity changes, not the picture.
    const bool fades = onto && ops_.size() >= 2 && isFade(ops_.back());
    const size_t drawn = ops_.size() - (fades ? 1 : 0);
    draws_.clear();
    for (size_t i = 0; i < drawn; ++i) draws_.push_back(plannedDraw(ops_[i]));
    // After a fade the pixels hold the faded frame; what lies beneath it is kept, and serves
    // a frame whose pixels are all its own draws (one that starts by clearing the screen).
    const bool fromUnfaded = lastFaded_ && hidesScreenFrom(draws_) < draws_.size();
    const bool known = stands_ && opsPlannable_ && onto && onto->pixels == lastPixels_ &&
                       (!lastFaded_ || fromUnfaded);
    // Frames that change almost everywhere (the title's drifting background, a fade) come in
    // long runs: after one, the next few are drawn whole without working out a plan first.
    const bool tryPlan = known && framesWithoutPlan_ == 0;
    const RedrawPlan plan =
        tryPlan ? planRedraw(lastDraws_, draws_, true, width_, height_, &planMemory_)
                : RedrawPlan{};
    if (tryPlan && plan.whole)
        framesWithoutPlan_ = framesDrawnWholeAfterChange;
    else if (framesWithoutPlan_ > 0)
        --framesWithoutPlan_;
    const bool samePicture = !plan.whole && plan.region.count() == 0;
    // Drawn again in part over the picture beneath the last fade: only the pixels of the plan
    // need it back, and when this frame fades too, only those are set aside again.
    const PixelRegion* only = fromUnfaded && fades && !plan.whole ? &plan.region : nullptr;
    if (plan.whole) {
        playWhole(drawn);
    } else if (!samePicture || !fromUnfaded) {
        if (fromUnfaded) restoreUnfaded(onto, only);
        playPlan(plan, onto);
    } else if (!fades) {
        restoreUnfaded(onto, nullptr);  // the same picture, no longer faded
    }
    if (fades) {
        SDL_RenderFlush(renderer_);
        keepUnfaded(onto, only);
        const Op& fade = ops_.back();
        blank_ = false;
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(unfaded_.data(), width_, height_, 32,
                                                               width_ * 4, format_);
        if (!from || !blendRect(onto, fade.area, fade.r, fade.g, fade.b, fade.alpha, from)) {
            restoreUnfaded(onto, nullptr);  // the fade as any rectangle, on the same pixels
            rectNow(fade.area, fade.blend, fade.r, fade.g, fade.b, fade.alpha);
            lastFaded_ = false;
        }
        SDL_FreeSurface(from);
    } else {
        lastFaded_ = false;
    }
    useClip(wantedClip_);
    stands_ = !drewAtOnce_ && onto && opsPlannable_ && onto == directSurface();
    drewAtOnce_ = false;
    lastPixels_ = onto ? onto->pixels : nullptr;
    lastDraws_.swap(draws_);
    for (PlannedDraw& d : lastDraws_) {
        d.spans = nullptr;  // what they pointed into may go
        d.bits = nullptr;
    }
    ops_.clear();
    cache_.holdUsed(false);
}

// The pixels beneath this frame's fade set aside: all of them, or with `only`, those of it
// (the others are there already from the frame before).
void SoftwarePainter::keepUnfaded(SDL_Surface* onto, const PixelRegion* only) {
    if (!lastFaded_ || !only)
        unfaded_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    copyRows(onto, true, lastFaded_ ? only : nullptr);
    lastFaded_ = true;
}

// The last frame's pixels as they were before its fade: all of them, or those of `only`.
void SoftwarePainter::restoreUnfaded(SDL_Surface* onto, const PixelRegion* only) {
    copyRows(onto, false, only);
}

void SoftwarePainter::copyRows(SDL_Surface* onto, bool toUnfaded, const PixelRegion* only) {
    for (int y = 0; y < height_; ++y) {
        uint32_t* screen = pixelRow(onto, y);
        uint32_t* kept = unfaded_.data() + static_cast<size_t>(y) * width_;
        const auto copy = [&](int x0, int x1) {
            if (toUnfaded)
                std::memcpy(kept + x0, screen + x0, static_cast<size_t>(x1 - x0) * 4);
            else
                std::memcpy(screen + x0, kept + x0, static_cast<size_t>(x1 - x0) * 4);
        };
        if (only)
            only->forEachRun(y, 0, width_, copy);
        else
            copy(0, width_);
    }
}

// The first `count` put-off draws, the way they are drawn when nothing is known of the pixels.
void SoftwarePainter::playWhole(size_t count) {
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        const Op& op = ops_[i];
        if (first || std::memcmp(&op.clip, &clip_, sizeof clip_) != 0) useClip(op.clip);
        first = false;
        switch (op.kind) {
            case Op::Kind::Clear:
                clearNow(op.rgb);
                break;
            case Op::Kind::Image:
                imageNow(op.draw);
                break;
            case Op::Kind::Tile:
                tileNow(op.draw);
                break;
            case Op::Kind::Rect:
                rectNow(op.area, op.blend, op.r, op.g, op.b, op.alpha);
                break;
        }
    }
    settleNow();
}

// Every put-off draw again, inside the plan's region only.
void SoftwarePainter::playPlan(const RedrawPlan& plan, SDL_Surface* onto) {
    SDL_RenderFlush(renderer_);
    // A draw that hides the whole screen leaves nothing of the draws beneath it to be seen.
    const size_t hiding = hidesScreenFrom(draws_);
    for (size_t i = hiding < draws_.size() ? hiding : 0; i < draws_.size(); ++i)
        if (plan.region.mayMeet(draws_[i].area))
            replay(ops_[i], draws_[i], plan, plan.rectangles[i], onto);
    blank_ = recordBlank_;
    blankColour_ = recordBlankColour_;
}

void SoftwarePainter::replay(const Op& op, const PlannedDraw& planned, const RedrawPlan& plan,
                             const PlanRect& rectangle, SDL_Surface* onto) {
    const PixelRegion& region = plan.region;
    const SDL_Rect& clip = op.clip;
    const auto fill = [&](const PlanRect& area, uint32_t colour) {
        for (int y = area.y; y < area.y + area.h; ++y) {
            uint32_t* to = pixelRow(onto, y);
            region.forEachRun(y, area.x, area.x + area.w,
                              [&](int x0, int x1) { std::fill(to + x0, to + x1, colour); });
        }
    };
    // Through the renderer, clipped to the draw's rectangle of the plan.
    const auto throughRenderer = [&](const auto& draw) {
        if (rectangle.empty()) return;
        useClip(SDL_Rect{rectangle.x, rectangle.y, rectangle.w, rectangle.h});
        draw();
        SDL_RenderFlush(renderer_);
    };
    switch (op.kind) {
        case Op::Kind::Clear:
            fill({0, 0, width_, height_},
                 SDL_MapRGBA(onto->format, static_cast<uint8_t>(op.rgb >> 16),
                             static_cast<uint8_t>(op.rgb >> 8), static_cast<uint8_t>(op.rgb), 255));
            return;
        case Op::Kind::Image: {
            const PictureDraw& d = op.draw;
            const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
            if (op.made && d.way == Way::Runs) {
                const Made& runs = *op.made;
                const int top = std::max(d.y, clip.y);
                const int bottom = std::min(d.y + runs.height, clip.y + clip.h);
                for (int y = top; y < bottom; ++y) {
                    if (!region.meets(planned, y)) continue;
                    const auto& spans = runs.spans[static_cast<size_t>(y - d.y)];
                    uint32_t* to = pixelRow(onto, y);
                    const uint32_t* from =
                        runs.pixels.data() + static_cast<size_t>(y - d.y) * runs.width;
                    for (const auto& [s0, s1] : spans) {
                        const int c0 = std::max(d.x + s0, clip.x);
                        const int c1 = std::min(d.x + s1, clip.x + clip.w);
                        region.forEachRun(y, c0, c1, [&](int x0, int x1) {
                            copyPixels(to + x0, from + (x0 - d.x), x1 - x0);
                        });
                    }
                }
                return;
            }
            if (op.made && d.way == Way::Copy) {
                const Made& copy = *op.made;
                const PlanRect area = overlap({d.x, d.y, f.width, f.height}, clip);
                for (int y = area.y; y < area.y + area.h; ++y) {
                    uint32_t* to = pixelRow(onto, y);
                    const uint32_t* from =
                        copy.pixels.data() + static_cast<size_t>(f.y + y - d.y) * copy.width + f.x;
                    region.forEachRun(y, area.x, area.x + area.w, [&](int x0, int x1) {
                        copyPixels(to + x0, from + (x0 - d.x), x1 - x0);
                    });
                }
                return;
            }
            throughRenderer([&] {
                SDL_Texture* t =
                    pictureTexture(renderer_, cache_, d, copiesAsMemory(format_) ? format_ : 0);
                if (t) renderFrame(renderer_, t, d, f, d.x, d.y);
            });
            return;
        }
        case Op::Kind::Tile: {
            const PictureDraw& d = op.draw;
            if (op.made) {
                const Made& sheet = *op.made;
                const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
                const int srcX = sheetOffset(clip.x, d.x, f.width);
                const int srcY = sheetOffset(clip.y, d.y, f.height);
                for (int y = clip.y; y < clip.y + clip.h; ++y) {
                    uint32_t* to = pixelRow(onto, y);
                    const uint32_t* from =
                        sheet.pixels.data() +
                        static_cast<size_t>((srcY + y - clip.y) % f.height) * sheet.width +
                        static_cast<size_t>(srcX);
                    region.forEachRun(y, clip.x, clip.x + clip.w, [&](int x0, int x1) {
                        copyPixels(to + x0, from + (x0 - clip.x), x1 - x0);
                    });
                }
                return;
            }
            throughRenderer([&] { tileThroughRenderer(d); });
            return;
        }
        case Op::Kind::Rect: {
            const PlanRect area = planRect(op.area);
            if (op.blend == BlendMode::Masked || op.blend == BlendMode::Solid) {
                fill(area, SDL_MapRGBA(onto->format, op.r, op.g, op.b, 255));
                return;
            }
            if (op.blend == BlendMode::Alpha && op.alpha < 255 && blendsRects()) {
                for (int y = area.y; y < area.y + area.h; ++y)
                    region.forEachRun(y, area.x, area.x + area.w, [&](int x0, int x1) {
                        blendRect(onto, SDL_Rect{x0, y, x1 - x0, 1}, op.r, op.g, op.b, op.alpha);
                    });
                return;
            }
            throughRenderer(
                [&] { renderRect(renderer_, op.area, op.blend, op.r, op.g, op.b, op.alpha); });
            return;
        }
    }
}

}  // namespace

std::unique_ptr<Painter> makeSoftwarePainter(SDL_Renderer* renderer, Uint32 format, int width,
                                             int height, std::function<SDL_Surface*()> surface,
                                             PictureCache& cache) {
    return std::make_unique<SoftwarePainter>(renderer, format, width, height, std::move(surface),
                                             cache);
}

}  // namespace quindle
