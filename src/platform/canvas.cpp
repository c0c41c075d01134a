// Drawing on an SDL renderer with the game's blend modes, tint, opacity and clip rectangle.
#include "platform/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/software_blits.h"

namespace quindle {

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint8_t channel(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

constexpr size_t maxVariants = 48;
constexpr size_t maxSheets = 4;
constexpr size_t maxRuns = 1024;  // every glyph of the fonts in a few tints

// A pixel with the tint and opacity worked in: the same sums SDL's modulated blits do, each
// channel times its factor over 255. Masked drawing first makes the alpha all or nothing.
uint32_t bakedPixel(uint32_t v, bool masked, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
    uint32_t a = v >> 24;
    if (masked) a = a == 0 ? 0 : 255;
    a = a * alpha / 255;
    return (a << 24) | ((((v >> 16) & 255) * r / 255) << 16) | ((((v >> 8) & 255) * g / 255) << 8) |
           ((v & 255) * b / 255);
}

// The key of a picture's runs: drawn masked or not, and its tint.
uint64_t runsTint(bool masked, int r, int g, int b) {
    return (static_cast<uint64_t>(masked) << 32) | (static_cast<uint64_t>(channel(r)) << 24) |
           (static_cast<uint64_t>(channel(g)) << 16) | (static_cast<uint64_t>(channel(b)) << 8);
}

bool allOpaque(const std::vector<uint32_t>& argb) {
    return std::all_of(argb.begin(), argb.end(), [](uint32_t px) { return (px >> 24) == 255; });
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, int w, int h, const uint32_t* argb) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, argb, w * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

// Rows of pixel bits: bit (x & 63) of word (x >> 6) stands for column x. Sets or clears the
// bits of the columns [from, to).
void setBits(uint64_t* row, int from, int to, bool on = true) {
    while (from < to) {
        const int b = from & 63, n = std::min(64 - b, to - from);
        const uint64_t bits = (n == 64 ? ~0ull : ((1ull << n) - 1)) << b;
        row[from >> 6] = on ? row[from >> 6] | bits : row[from >> 6] & ~bits;
        from += n;
    }
}

// A few pixels by hand, where a call of memcpy would cost more than the copy.
inline void copyPixelRun(uint8_t* to, const uint32_t* from, int count) {
    if (count >= 16) {
        std::memcpy(to, from, static_cast<size_t>(count) * 4);
        return;
    }
    for (int k = 0; k < count; ++k) std::memcpy(to + k * 4, from + k, 4);
}

}  // namespace

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    state_.viewport = {0, 0, width, height};
    clip_ = {0, 0, width, height};
    setSize(width, height);
}

Canvas::~Canvas() { dropTextures(); }

void Canvas::dropTextures() {
    for (auto& e : images_) {
        // Textures die with their renderer; destroy them only while it is alive.
        if (renderer_) {
            if (e->texture) SDL_DestroyTexture(e->texture);
            if (e->maskedTexture) SDL_DestroyTexture(e->maskedTexture);
            if (e->copyTexture) SDL_DestroyTexture(e->copyTexture);
        }
        e->texture = e->maskedTexture = e->copyTexture = nullptr;
        e->copyPixels.clear();
        e->lastRuns = nullptr;
    }
    if (renderer_) {
        for (Variant& v : variants_) SDL_DestroyTexture(v.texture);
        for (Sheet& sheet : sheets_) SDL_DestroyTexture(sheet.texture);
    }
    variants_.clear();
    sheets_.clear();
    sheetHeld_ = false;
    for (auto& [key, r] : runs_) SDL_FreeSurface(r.surface);  // encoded for the old target
    runs_.clear();
}

void Canvas::attach(SDL_Renderer* renderer, Uint32 targetFormat) {
    if (recording_) playRecorded();  // onto the renderer it was drawn for
    dropTextures();
    forgetFrame();
    renderer_ = renderer;
    targetFormat_ = targetFormat;
    blank_ = clearPending_ = false;
    SDL_RendererInfo info{};
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    restoreClip();
}

void Canvas::detach() {
    if (recording_) playRecorded();
    dropTextures();
    forgetFrame();
    clearPending_ = false;
    renderer_ = nullptr;
}

void Canvas::restoreClip() {
    if (renderer_ && !clipEmpty_) SDL_RenderSetClipRect(renderer_, &clip_);
}

void Canvas::setSurfaceSource(std::function<SDL_Surface*()> source) {
    surfaceSource_ = std::move(source);
}

void Canvas::destinationChanged() {
    blank_ = false;
    forgetFrame();
    restoreClip();
}

void Canvas::forgetFrame() {
    lastBaseKept_ = false;
    lastOpsValid_ = false;
    stage_ = FrameStage::Unknown;
}

void Canvas::noteDrawnOver(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (stage_ == FrameStage::Cleared) stage_ = FrameStage::Unknown;  // no first picture
    if (stage_ != FrameStage::BaseDrawn) return;
    x0 = std::max<int64_t>(x0, clip_.x);
    y0 = std::max<int64_t>(y0, clip_.y);
    x1 = std::min<int64_t>(x1, clip_.x + clip_.w);
    y1 = std::min<int64_t>(y1, clip_.y + clip_.h);
    if (x1 <= x0 || y1 <= y0) return;
    const uint64_t bits = blockBits(x0, x1);
    for (int64_t row = y0; row < y1; ++row) drawnOver_[static_cast<size_t>(row)] |= bits;
}

// The bits of the blocks of columns that [x0, x1) touches (x0 < x1, both on the screen).
uint64_t Canvas::blockBits(int64_t x0, int64_t x1) const {
    const int b0 = static_cast<int>(x0 >> blockShift_),
              b1 = static_cast<int>((x1 - 1) >> blockShift_);
    return (b1 - b0 >= 63 ? ~0ull : ((1ull << (b1 - b0 + 1)) - 1)) << b0;
}

bool Canvas::touches(const std::vector<uint64_t>& rows, const SDL_Rect& area) const {
    if (area.w <= 0 || area.h <= 0) return false;
    const uint64_t bits = blockBits(area.x, area.x + area.w);
    for (int row = area.y; row < area.y + area.h; ++row)
        if (rows[static_cast<size_t>(row)] & bits) return true;
    return false;
}

void Canvas::addArea(std::vector<uint64_t>& rows, const SDL_Rect& area) const {
    if (area.w <= 0 || area.h <= 0) return;
    const uint64_t bits = blockBits(area.x, area.x + area.w);
    for (int row = area.y; row < area.y + area.h; ++row) rows[static_cast<size_t>(row)] |= bits;
}

// Software renderers copy a texture in the target's own format row by row as memory, and
// convert every pixel of any other.
bool Canvas::plainCopies() const { return software_ && copiesAsMemory(targetFormat_); }

// The target's pixels when the platform hands them over as they are at the moment.
SDL_Surface* Canvas::directSurface() const {
    SDL_Surface* s = software_ && surfaceSource_ ? surfaceSource_() : nullptr;
    if (!s || s->w != width_ || s->h != height_ || s->format->format != targetFormat_ ||
        SDL_MUSTLOCK(s))
        return nullptr;
    return s;
}

void Canvas::setSize(int width, int height) {
    if (recording_) playRecorded();
    width_ = width;
    height_ = height;
    forgetFrame();
    drawnOver_.assign(static_cast<size_t>(height_), 0);
    blockShift_ = 4;
    while (((width_ + (1 << blockShift_) - 1) >> blockShift_) > 64) ++blockShift_;
    maskWords_ = (width_ + 63) / 64;
    gapsOf_ = KeptBase{};
    setViewport(0, 0, width, height);
}

ImageRef Canvas::addPicture(Picture picture) {
    auto e = std::make_unique<Entry>();
    e->picture = std::move(picture);
    e->opaque = allOpaque(e->picture.argb);
    images_.push_back(std::move(e));
    return static_cast<ImageRef>(images_.size());
}

Canvas::Entry* Canvas::entry(ImageRef image) {
    if (image < 1 || image > static_cast<ImageRef>(images_.size())) return nullptr;
    return images_[static_cast<size_t>(image - 1)].get();
}

const Picture* Canvas::picture(ImageRef image) const {
    if (image < 1 || image > static_cast<ImageRef>(images_.size())) return nullptr;
    return &images_[static_cast<size_t>(image - 1)]->picture;
}

SDL_Texture* Canvas::textureFor(ImageRef image, Entry& e, bool& baked) {
    baked = false;
    const Picture& p = e.picture;
    const bool white = state_.r == 255 && state_.g == 255 && state_.b == 255;
    if (software_ && state_.blend == BlendMode::Masked && !white) {
        baked = true;
        return variantFor(image, e, 255);
    }
    if (software_ && state_.blend == BlendMode::Alpha && (!white || drawAlpha8() != 255)) {
        baked = true;
        return variantFor(image, e, drawAlpha8());
    }
    if (white && coversAll(e) && plainCopies()) {
        if (!e.copyTexture) {
            e.copyPixels = convertOpaque(targetFormat_, p.width, p.height, p.argb.data());
            e.copyTexture =
                makeOpaqueTexture(renderer_, targetFormat_, p.width, p.height, e.copyPixels);
        }
        if (e.copyTexture) return e.copyTexture;
    }
    const bool masked = state_.blend == BlendMode::Masked && p.partialAlpha;
    SDL_Texture*& slot = masked ? e.maskedTexture : e.texture;
    if (slot) return slot;
    if (masked) {
        // Masked drawing knows only opaque and skipped: any trace of alpha counts as opaque.
        std::vector<uint32_t> hard(p.argb);
        for (uint32_t& px : hard) px = (px >> 24) == 0 ? (px & 0xFFFFFFu) : (px | 0xFF000000u);
        slot = makeTexture(renderer_, p.width, p.height, hard.data());
    } else {
        slot = makeTexture(renderer_, p.width, p.height, p.argb.data());
    }
    return slot;
}

SDL_Texture* Canvas::variantFor(ImageRef image, Entry& e, uint8_t alpha) {
    const bool masked = state_.blend == BlendMode::Masked;
    const uint32_t r = channel(state_.r), g = channel(state_.g), b = channel(state_.b);
    const uint64_t key =
        (static_cast<uint64_t>(masked) << 32) | (r << 24) | (g << 16) | (b << 8) | alpha;
    for (Variant& v : variants_) {
        if (v.image == image && v.key == key) {
            v.lastUse = ++useClock_;
            return v.texture;
        }
    }
    if (variants_.size() >= maxVariants) {
        auto oldest = std::min_element(
            variants_.begin(), variants_.end(),
            [](const Variant& x, const Variant& y) { return x.lastUse < y.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        variants_.erase(oldest);
    }
    const Picture& p = e.picture;
    std::vector<uint32_t> px(p.argb);
    for (uint32_t& v : px) v = bakedPixel(v, masked, r, g, b, alpha);
    SDL_Texture* t =
        plainCopies() && allOpaque(px)
            ? makeOpaqueTexture(renderer_, targetFormat_, p.width, p.height,
                                convertOpaque(targetFormat_, p.width, p.height, px.data()))
            : makeTexture(renderer_, p.width, p.height, px.data());
    if (t) variants_.push_back(Variant{image, key, t, ++useClock_});
    return t;
}

uint8_t Canvas::drawAlpha8() const {
    return static_cast<uint8_t>(std::lrint(state_.alpha * 255.0f));
}

void Canvas::setClearColour(int r, int g, int b) {
    state_.clearR = std::clamp(r, 0, 255);
    state_.clearG = std::clamp(g, 0, 255);
    state_.clearB = std::clamp(b, 0, 255);
}

void Canvas::setDrawColour(int r, int g, int b) {
    state_.r = std::clamp(r, 0, 255);
    state_.g = std::clamp(g, 0, 255);
    state_.b = std::clamp(b, 0, 255);
}

void Canvas::setDrawAlpha(float opacity) {
    state_.alpha = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
}

void Canvas::setBlendMode(BlendMode mode) {
    if (mode >= BlendMode::Masked && mode <= BlendMode::Multiply) state_.blend = mode;
}

void Canvas::setViewport(int x, int y, int width, int height) {
    state_.viewport = {x, y, width, height};
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, width_);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, height_);
    clipEmpty_ = x1 <= x0 || y1 <= y0;
    if (clipEmpty_) return;
    clip_ = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
             static_cast<int>(y1 - y0)};
    restoreClip();
}

void Canvas::clear() {
    if (!renderer_) return;
    if (recording_) playRecorded();  // a frame drawn and never shown is carried out all the same
    // A new frame: what the last one drew over its first picture is what this one must put
    // back, should it start with the same picture.
    lastBaseKept_ = stage_ == FrameStage::BaseDrawn;
    if (lastBaseKept_) {
        lastBase_ = base_;
        lastDrawnOver_.swap(drawnOver_);
    }
    drawnOver_.assign(static_cast<size_t>(height_), 0);
    stage_ = FrameStage::Cleared;
    sheetHeld_ = false;  // a background held back is cleared away before it is drawn
    blank_ = clearPending_ = true;
    blankColour_ = (static_cast<uint32_t>(channel(state_.clearR)) << 16) |
                   (static_cast<uint32_t>(channel(state_.clearG)) << 8) | channel(state_.clearB);
    // Only where drawing can go straight onto the pixels is anything to be kept, and only
    // behind a first picture that hides most of the background (the play field, not the
    // title's lettering): elsewhere the background is nearly all there is to draw again.
    recording_ = software_ && surfaceSource_ != nullptr && lastBaseCovers_;
    ops_.clear();
    if (!recording_) lastOpsValid_ = false;
}

void Canvas::drawImage(ImageRef image, int x, int y, int frame) {
    if (recording_) return record(Op::Kind::Image, image, frame, x, y, 0, 0);
    lastOpsValid_ = false;
    drawImageNow(image, x, y, frame);
}

void Canvas::tileImage(ImageRef image, int x, int y, int frame) {
    if (recording_) return record(Op::Kind::Tile, image, frame, x, y, 0, 0);
    lastOpsValid_ = false;
    tileImageNow(image, x, y, frame);
}

void Canvas::drawRect(int x, int y, int width, int height) {
    if (recording_) return record(Op::Kind::Rect, 0, 0, x, y, width, height);
    lastOpsValid_ = false;
    drawRectNow(x, y, width, height);
}

bool Canvas::Op::sameAs(const Op& o) const {
    return kind == o.kind && image == o.image && frame == o.frame && x == o.x && y == o.y &&
           w == o.w && h == o.h && blend == o.blend && alpha == o.alpha && r == o.r && g == o.g &&
           b == o.b && viewport.x == o.viewport.x && viewport.y == o.viewport.y &&
           viewport.width == o.viewport.width && viewport.height == o.viewport.height;
}

void Canvas::record(Op::Kind kind, ImageRef image, int frame, int x, int y, int w, int h) {
    Op op{kind,
          image,
          frame,
          x,
          y,
          w,
          h,
          state_.blend,
          state_.alpha,
          state_.r,
          state_.g,
          state_.b,
          state_.viewport,
          SDL_Rect{0, 0, 0, 0}};
    int64_t x0 = clip_.x, y0 = clip_.y, x1 = clip_.x + clip_.w, y1 = clip_.y + clip_.h;
    if (kind == Op::Kind::Image) {
        const Entry* e = entry(image);
        if (!e || frame < 0 || frame >= static_cast<int>(e->picture.frames.size())) {
            x1 = x0;
        } else {
            const FrameRect& f = e->picture.frames[static_cast<size_t>(frame)];
            x0 = std::max<int64_t>(x0, x), y0 = std::max<int64_t>(y0, y);
            x1 = std::min<int64_t>(x1, static_cast<int64_t>(x) + f.width);
            y1 = std::min<int64_t>(y1, static_cast<int64_t>(y) + f.height);
        }
    } else if (kind == Op::Kind::Rect) {
        x0 = std::max<int64_t>(x0, x), y0 = std::max<int64_t>(y0, y);
        x1 = std::min<int64_t>(x1, static_cast<int64_t>(x) + w);
        y1 = std::min<int64_t>(y1, static_cast<int64_t>(y) + h);
    }
    if (!clipEmpty_ && x1 > x0 && y1 > y0)
        op.area = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                   static_cast<int>(y1 - y0)};
    ops_.push_back(op);
}

void Canvas::play(const Op& op) {
    state_.blend = op.blend;
    state_.alpha = op.alpha;
    state_.r = op.r, state_.g = op.g, state_.b = op.b;
    const ClipRect& v = op.viewport;
    if (v.x != state_.viewport.x || v.y != state_.viewport.y || v.width != state_.viewport.width ||
        v.height != state_.viewport.height)
        setViewport(v.x, v.y, v.width, v.height);
    switch (op.kind) {
        case Op::Kind::Image:
            drawImageNow(op.image, op.x, op.y, op.frame);
            break;
        case Op::Kind::Tile:
            tileImageNow(op.image, op.x, op.y, op.frame);
            break;
        case Op::Kind::Rect:
            drawRectNow(op.x, op.y, op.w, op.h);
            break;
    }
}

// Carries out the frame put off since the clear. Where it starts like the frame before (the
// same first picture over the background, the pixels still those that frame left), only the
// damage is drawn: every draw that touches it, each inside it, and none of the others.
void Canvas::playRecorded() {
    recording_ = false;
    const DrawState asGiven = state_;
    bool keep = findDamage();
    baseKeptNow_ = false;
    for (size_t i = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        if (keep && i >= 2) {
            // The first picture must have been kept itself, or nothing after it can be.
            if (i == 2 && !(stage_ == FrameStage::BaseDrawn && baseKeptNow_)) keep = false;
            if (keep && !touches(damage_, op.area)) {
                // Marked as drawn all the same, inside its own clip rectangle (the current one
                // may be another draw's).
                addArea(drawnOver_, op.area);
                continue;
            }
        }
        if (keep && i == 1) baseMask_ = damage_.data(), sheetBareOnly_ = true;
        if (keep && i >= 2) activeMask_ = damage_.data();
        play(op);
        activeMask_ = baseMask_ = nullptr;
        sheetBareOnly_ = false;
    }
    state_.blend = asGiven.blend;
    state_.alpha = asGiven.alpha;
    state_.r = asGiven.r, state_.g = asGiven.g, state_.b = asGiven.b;
    const ClipRect& v = asGiven.viewport;
    setViewport(v.x, v.y, v.width, v.height);
    lastOps_.swap(ops_);
    ops_.clear();
    lastOpsValid_ = true;
    lastDrawKinds_.resize(opDraws_.size());
    for (size_t k = 0; k < opDraws_.size(); ++k) lastDrawKinds_[k] = opDraws_[k].kind;
}

// Whether the frame put off can keep pixels of the frame before, and if so the damage: where
// it must be drawn again.
bool Canvas::findDamage() {
    // What hid the background in the frame before, when it was worked out for that frame.
    const bool coverWasKept = coverKept_;
    coverKept_ = false;
    if (!lastOpsValid_ || ops_.size() < 2 || lastOps_.size() < 2 || !lastBaseKept_) return false;
    const Op& tile = ops_[0];
    const Op& base = ops_[1];
    if (tile.kind != Op::Kind::Tile || lastOps_[0].kind != Op::Kind::Tile ||
        base.kind != Op::Kind::Image || !base.sameAs(lastOps_[1]))
        return false;
    // The background covers the whole screen, so the clear beneath never shows.
    if (tile.area.x != 0 || tile.area.y != 0 || tile.area.w != width_ || tile.area.h != height_)
        return false;
    SDL_Surface* onto = directSurface();
    if (!onto || onto->pixels != lastBase_.pixels) return false;
    const SpanDraw baseDraw = spanDrawOf(base);
    if (baseDraw.kind != SpanDraw::Spans) return false;

    // The background shows through the first picture's gaps: pixel by pixel, and as the
    // blocks of columns that are not wholly the first picture's.
    const size_t words = static_cast<size_t>(maskWords_);
    const bool gapsNew = !(gapsOf_ == lastBase_) ||
                         baseGaps_.size() != static_cast<size_t>(height_) ||
                         gapPixels_.size() != words * static_cast<size_t>(height_);
    if (gapsNew) {
        gapsOf_ = lastBase_;
        baseGaps_.assign(static_cast<size_t>(height_), ~0ull);
        gapPixels_.assign(words * static_cast<size_t>(height_), 0);
        for (int row = 0; row < height_; ++row)
            setBits(gapPixels_.data() + static_cast<size_t>(row) * words, 0, width_);
        const auto& spans = baseDraw.runs->opaque;
        const SDL_Rect clip{lastBase_.clipX, lastBase_.clipY, lastBase_.clipW, lastBase_.clipH};
        const int top = std::max(base.y, clip.y);
        const int bottom = std::min(base.y + static_cast<int>(spans.size()), clip.y + clip.h);
        const int unit = 1 << blockShift_;
        for (int row = std::max(top, 0); row < std::min(bottom, height_); ++row) {
            uint64_t gaps = ~0ull;
            uint64_t* pixels = gapPixels_.data() + static_cast<size_t>(row) * words;
            for (const auto& [s0, s1] : spans[static_cast<size_t>(row - base.y)]) {
                const int c0 = std::max({base.x + s0, clip.x, 0});
                const int c1 = std::min({base.x + s1, clip.x + clip.w, width_});
                if (c1 <= c0) continue;
                setBits(pixels, c0, c1, false);
                // Blocks wholly inside the span; the last one may end at the screen's edge.
                const int first = (c0 + unit - 1) >> blockShift_;
                const int end =
                    c1 >= width_ ? (width_ + unit - 1) >> blockShift_ : c1 >> blockShift_;
                for (int b = first; b < end && b < 64; ++b) gaps &= ~(1ull << b);
            }
            baseGaps_[static_cast<size_t>(row)] = gaps;
        }
    }

    // How each draw goes onto the frame: whether it can be cut to the damage, and which pixels
    // it hides.
    const size_t n = ops_.size(), m = lastOps_.size();
    std::vector<SpanDraw>& how = opDraws_;
    how.resize(n);
    for (size_t k = 2; k < n; ++k) how[k] = spanDrawOf(ops_[k]);

    // The draws after the first picture, matched in order with the last frame's; whatever is
    // in one frame and not the other is damage, and its rows are where what hides the
    // background may have changed.
    damage_.assign(static_cast<size_t>(height_), 0);
    changedRows_.assign(static_cast<size_t>(height_) + 1, 0);
    const auto changed = [&](const SDL_Rect& area) {
        addArea(damage_, area);
        if (area.w <= 0 || area.h <= 0) return;
        std::fill(changedRows_.begin() + area.y, changedRows_.begin() + area.y + area.h, 1);
    };
    std::vector<char>& settled = opSettled_;
    settled.assign(n, 0);
    constexpr size_t lookAhead = 16;
    size_t i = 2, j = 2;
    while (i < n && j < m) {
        if (ops_[i].sameAs(lastOps_[j])) {
            // The same draw, gone onto the frame another way since (its picture's copy was
            // made, say): drawn again, and what it hides worked out again.
            if (coverWasKept && how[i].kind != lastDrawKinds_[j]) {
                changed(ops_[i].area);
                settled[i] = 1;
            }
            ++i, ++j;
            continue;
        }
        size_t skipNew = 0, skipOld = 0;
        for (size_t d = 1; d <= lookAhead && !skipNew && !skipOld; ++d) {
            if (i + d < n && ops_[i + d].sameAs(lastOps_[j]))
                skipNew = d;
            else if (j + d < m && ops_[i].sameAs(lastOps_[j + d]))
                skipOld = d;
        }
        if (!skipNew && !skipOld) skipNew = skipOld = 1;
        for (size_t d = 0; d < skipNew; ++d, ++i) {
            changed(ops_[i].area);
            settled[i] = 1;
        }
        for (size_t d = 0; d < skipOld; ++d, ++j) changed(lastOps_[j].area);
    }
    for (; i < n; ++i) {
        changed(ops_[i].area);
        settled[i] = 1;
    }
    for (; j < m; ++j) changed(lastOps_[j].area);

    // Where a later draw copies opaque pixels over the gaps, the background beneath no longer
    // shows: the same draw in the same place left the same pixels in the frame before, or its
    // place is damage. Only the background left bare has to be drawn again. What hides it is
    // kept from frame to frame and worked out again in the rows where the draws changed.
    const size_t cells = words * static_cast<size_t>(height_);
    if (!coverWasKept || gapsNew || coverPixels_.size() != cells) {
        coverPixels_.assign(cells, 0);
        std::fill(changedRows_.begin(), changedRows_.end() - 1, 1);
    }
    // changedRows_[row] counts the changed rows before `row`, so any area asks in one step.
    int before = 0;
    for (int row = 0; row <= height_; ++row) {
        const int here = row < height_ ? changedRows_[static_cast<size_t>(row)] : 0;
        changedRows_[static_cast<size_t>(row)] = before;
        if (here) {
            std::fill_n(coverPixels_.begin() + static_cast<ptrdiff_t>(row) * maskWords_, words, 0);
            ++before;
        }
    }
    const auto rowChanged = [&](int row) {
        return changedRows_[static_cast<size_t>(row) + 1] != changedRows_[static_cast<size_t>(row)];
    };
    if (before > 0) {
        for (size_t k = 2; k < n; ++k) {
            const Op& op = ops_[k];
            if (how[k].kind != SpanDraw::Block && how[k].kind != SpanDraw::Spans) continue;
            const int top = op.area.y, bottom = op.area.y + op.area.h;
            if (changedRows_[static_cast<size_t>(bottom)] == changedRows_[static_cast<size_t>(top)])
                continue;
            const int x0 = op.area.x, x1 = op.area.x + op.area.w;
            const uint64_t bits = blockBits(x0, x1);
            for (int row = top; row < bottom; ++row) {
                if (!rowChanged(row) || !(baseGaps_[static_cast<size_t>(row)] & bits)) continue;
                uint64_t* cover = coverPixels_.data() + static_cast<size_t>(row) * words;
                if (how[k].kind == SpanDraw::Block) {
                    setBits(cover, x0, x1);
                    continue;
                }
                for (const auto& [s0, s1] : how[k].runs->opaque[static_cast<size_t>(row - op.y)])
                    setBits(cover, std::max(op.x + s0, x0), std::min(op.x + s1, x1));
            }
        }
    }

    // A draw that cannot be cut to the damage (a blend, a rectangle) is drawn whole, so all of
    // it must be damage: the pixels beneath it are drawn again first. So must one over bare
    // background, which is drawn again beneath it.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t k = 2; k < n; ++k) {
            if (settled[k] || how[k].kind != SpanDraw::Other ||
                (!touches(damage_, ops_[k].area) && !showsBare(ops_[k].area)))
                continue;
            addArea(damage_, ops_[k].area);
            settled[k] = 1;
            grew = true;
        }
    }
    coverKept_ = true;
    return true;
}

// Whether any pixel of the area shows the background through the first picture and every draw
// over it (as findDamage left the masks).
bool Canvas::showsBare(const SDL_Rect& area) const {
    if (area.w <= 0 || area.h <= 0) return false;
    const size_t words = static_cast<size_t>(maskWords_);
    const int x0 = area.x, x1 = area.x + area.w;
    for (int row = area.y; row < area.y + area.h; ++row) {
        const size_t at = static_cast<size_t>(row) * words;
        for (int w = x0 >> 6; w <= (x1 - 1) >> 6; ++w) {
            uint64_t bits = gapPixels_[at + static_cast<size_t>(w)] &
                            ~coverPixels_[at + static_cast<size_t>(w)];
            if (w == x0 >> 6) bits &= ~0ull << (x0 & 63);
            if (w == (x1 - 1) >> 6 && (x1 & 63) != 0) bits &= (1ull << (x1 & 63)) - 1;
            if (bits) return true;
        }
    }
    return false;
}

// How drawing the op goes straight onto the frame: not at all, as a copy of its whole area,
// as its run spans (any of these can be cut to blocks of columns), or otherwise.
Canvas::SpanDraw Canvas::spanDrawOf(const Op& op) {
    if (op.area.w <= 0 || op.area.h <= 0) return {SpanDraw::Nothing, nullptr};
    if (op.kind != Op::Kind::Image) return {SpanDraw::Other, nullptr};
    const Entry* e = entry(op.image);
    if (!e) return {SpanDraw::Nothing, nullptr};
    const bool masked = op.blend == BlendMode::Masked;
    const auto alpha8 = static_cast<uint8_t>(std::lrint(op.alpha * 255.0f));
    if (op.blend == BlendMode::Alpha && alpha8 == 0) return {SpanDraw::Nothing, nullptr};
    if (!masked && (op.blend != BlendMode::Alpha || alpha8 != 255))
        return {SpanDraw::Other, nullptr};
    if (e->opaque) {
        const bool white = op.r == 255 && op.g == 255 && op.b == 255;
        return white && plainCopies() && !e->copyPixels.empty()
                   ? SpanDraw{SpanDraw::Block, nullptr}
                   : SpanDraw{SpanDraw::Other, nullptr};
    }
    if (!masked && e->picture.partialAlpha) return {SpanDraw::Other, nullptr};
    const auto found = runs_.find(RunsKey{op.image, op.frame, runsTint(masked, op.r, op.g, op.b)});
    if (found == runs_.end() || found->second.pixels.empty()) return {SpanDraw::Other, nullptr};
    return {SpanDraw::Spans, &found->second};
}

void Canvas::settle() const {
    // Reading the pixels back sees the canvas as const; carrying out the frame put off so far
    // changes nothing of what it shows.
    if (recording_) const_cast<Canvas*>(this)->playRecorded();
    settleClear();
    if (!sheetHeld_) return;
    if (SDL_Surface* onto = directSurface()) {
        SDL_RenderFlush(renderer_);
        copyHeldSheet(onto, nullptr, 0, 0);
        return;
    }
    // The window's pixels went away (it was resized): through the renderer after all.
    sheetHeld_ = false;
    SDL_RenderSetClipRect(renderer_, &held_.area);
    int srcY = held_.srcY;
    for (int top = held_.area.y; top < held_.area.y + held_.area.h;
         top += held_.frameHeight - srcY, srcY = 0) {
        const int rows = std::min(held_.frameHeight - srcY, held_.area.y + held_.area.h - top);
        const SDL_Rect src{held_.srcX, srcY, held_.area.w, rows};
        const SDL_Rect dst{held_.area.x, top, held_.area.w, rows};
        SDL_RenderCopy(renderer_, held_.texture, &src, &dst);
    }
    if (!clipEmpty_) SDL_RenderSetClipRect(renderer_, &clip_);
}

// The held sheet's rows, less the opaque spans of `over` drawn with its corner at (x, y) inside
// the clip rectangle: those pixels are about to be drawn over.
void Canvas::copyHeldSheet(SDL_Surface* onto, const Runs* over, int x, int y) const {
    sheetHeld_ = false;
    const SDL_Rect& a = held_.area;
    const int overTop = over ? std::max(y, clip_.y) : 0;
    const int overBottom =
        over ? std::min(y + static_cast<int>(over->opaque.size()), clip_.y + clip_.h) : 0;
    for (int row = a.y; row < a.y + a.h; ++row) {
        uint8_t* to = static_cast<uint8_t*>(onto->pixels) + static_cast<ptrdiff_t>(row) * onto->pitch;
        // The sheet's pixels for this row, from the area's left edge.
        const uint32_t* from =
            held_.pixels +
            static_cast<size_t>((held_.srcY + row - a.y) % held_.frameHeight) * held_.sheetWidth +
            static_cast<size_t>(held_.srcX);
        if (row < overTop || row >= overBottom) {
            copyStreaming(to + a.x * 4, reinterpret_cast<const uint8_t*>(from), a.w * 4);
            continue;
        }
        // Pieces of a row by plain stores: streaming stores of part of a cache line each cost
        // a read of the whole line from memory.
        int done = a.x;
        for (const auto& [s0, s1] : over->opaque[static_cast<size_t>(row - y)]) {
            const int c0 = std::clamp(x + s0, std::max(clip_.x, a.x), a.x + a.w);
            const int c1 = std::clamp(x + s1, std::max(clip_.x, a.x),
                                      std::min(clip_.x + clip_.w, a.x + a.w));
            if (c1 <= c0) continue;
            if (c0 > done)
                std::memcpy(to + done * 4, from + (done - a.x), static_cast<size_t>(c0 - done) * 4);
            done = std::max(done, c1);
        }
        if (a.x + a.w > done)
            std::memcpy(to + done * 4, from + (done - a.x),
                        static_cast<size_t>(a.x + a.w - done) * 4);
    }
    endStreaming();
}

void Canvas::settleClear() const {
    if (!clearPending_ || !renderer_) return;
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, static_cast<uint8_t>(blankColour_ >> 16),
                           static_cast<uint8_t>(blankColour_ >> 8),
                           static_cast<uint8_t>(blankColour_), 255);
    SDL_RenderClear(renderer_);  // the whole back buffer, whatever the clip rectangle
}

void Canvas::copyFrame(SDL_Texture* texture, bool baked, bool opaque, const FrameRect& frame,
                       int x, int y) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    uint8_t alpha = 255;
    uint8_t r = channel(state_.r), g = channel(state_.g), b = channel(state_.b);
    if (baked) {
        r = g = b = 255;
    } else {
        switch (state_.blend) {
            case BlendMode::Solid:
                mode = SDL_BLENDMODE_NONE;
                break;
            case BlendMode::Alpha:
                alpha = drawAlpha8();
                break;
            case BlendMode::Additive:
                mode = SDL_BLENDMODE_ADD;
                alpha = drawAlpha8();
                break;
            case BlendMode::Multiply:
                mode = SDL_BLENDMODE_MOD;
                break;
            default:
                break;  // masked: the texture's alpha is all or nothing
        }
    }
    // An opaque picture drawn at full opacity covers what lies beneath whatever the mode: a
    // plain copy gives the same pixels, several times faster than blending each one.
    if (opaque && mode == SDL_BLENDMODE_BLEND && alpha == 255) mode = SDL_BLENDMODE_NONE;
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_Rect src{frame.x, frame.y, frame.width, frame.height};
    SDL_Rect dst{x, y, frame.width, frame.height};
    SDL_RenderCopy(renderer_, texture, &src, &dst);
}

bool Canvas::coversAll(const Entry& e) const {
    return e.opaque && (state_.blend == BlendMode::Masked ||
                        (state_.blend == BlendMode::Alpha && drawAlpha8() == 255));
}

void Canvas::drawImageNow(ImageRef image, int x, int y, int frame) {
    Entry* e = entry(image);
    if (!e || !renderer_ || clipEmpty_ || frame < 0 ||
        frame >= static_cast<int>(e->picture.frames.size()))
        return;
    const FrameRect& f = e->picture.frames[static_cast<size_t>(frame)];
    // Culled in 64 bits, so SDL only ever sees coordinates near the screen.
    const int64_t x0 = x, y0 = y, x1 = x0 + f.width, y1 = y0 + f.height;
    if (x1 <= clip_.x || y1 <= clip_.y || x0 >= clip_.x + clip_.w || y0 >= clip_.y + clip_.h)
        return;
    if (state_.blend == BlendMode::Alpha && drawAlpha8() == 0) return;  // fully transparent
    bool base = false;
    const bool asRuns = drawRuns(image, *e, frame, x, y, base);
    blank_ = false;
    if (!base) noteDrawnOver(x0, y0, x1, y1);
    if (asRuns) return;
    settle();
    bool baked = false;
    SDL_Texture* t = textureFor(image, *e, baked);
    if (!t) return;
    if (t == e->copyTexture && !e->copyPixels.empty()) {
        // A plain copy of memory: straight onto the frame's pixels when they are at hand,
        // without the renderer's work around each copy.
        if (SDL_Surface* onto = directSurface()) {
            SDL_RenderFlush(renderer_);  // what was drawn before lands first
            const int w = e->picture.width;
            copyBlock(e->copyPixels.data() + static_cast<size_t>(f.y) * w + f.x, w, f.width,
                      f.height, onto, clip_, x, y, activeMask_, blockShift_);
            return;
        }
    }
    copyFrame(t, baked, coversAll(*e), f, x, y);
}

// A picture with holes drawn all or nothing (masked, or at full opacity without translucent
// pixels) only copies some pixels and leaves the others: SDL's run-length blit does exactly that,
// straight onto the frame's pixels, where its renderer would test every pixel's alpha.
bool Canvas::drawRuns(ImageRef image, Entry& e, int frame, int x, int y, bool& base) {
    base = false;
    if (!software_ || !surfaceSource_ || e.opaque) return false;  // opaque: a plain copy
    const bool masked = state_.blend == BlendMode::Masked;
    if (!masked && (state_.blend != BlendMode::Alpha || drawAlpha8() != 255 || e.picture.partialAlpha))
        return false;
    SDL_Surface* onto = directSurface();
    if (!onto) return false;
    const uint32_t r = channel(state_.r), g = channel(state_.g), b = channel(state_.b);
    const uint64_t tint = runsTint(masked, state_.r, state_.g, state_.b);
    Runs* last = e.lastRuns;
    Runs* drawn = last && last->frame == frame && last->tint == tint ? last : nullptr;
    const RunsKey key{image, frame, tint};
    auto found = drawn ? runs_.end() : runs_.find(key);
    if (!drawn && found == runs_.end()) {
        const Picture& p = e.picture;
        const FrameRect& f = p.frames[static_cast<size_t>(frame)];
        std::vector<uint32_t> px(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
        for (int ty = 0; ty < f.height; ++ty) {
            for (int tx = 0; tx < f.width; ++tx) {
                px[static_cast<size_t>(ty) * f.width + static_cast<size_t>(tx)] = bakedPixel(
                    p.argb[static_cast<size_t>(f.y + ty) * p.width + static_cast<size_t>(f.x + tx)],
                    masked, r, g, b, 255);
            }
        }
        SDL_Surface* surface = makeRunSurface(f.width, f.height, px);
        if (!surface) return false;
        std::vector<std::vector<std::pair<int, int>>> opaque(static_cast<size_t>(f.height));
        int64_t opaquePixels = 0;
        for (int ty = 0; ty < f.height; ++ty) {
            const uint32_t* line = px.data() + static_cast<size_t>(ty) * f.width;
            for (int tx = 0; tx < f.width;) {
                if ((line[tx] >> 24) == 0) {
                    ++tx;
                    continue;
                }
                const int start = tx;
                while (tx < f.width && (line[tx] >> 24) != 0) ++tx;
                opaque[static_cast<size_t>(ty)].emplace_back(start, tx);
                opaquePixels += tx - start;
            }
        }
        if (runs_.size() >= maxRuns) {
            auto oldest = std::min_element(runs_.begin(), runs_.end(), [](const auto& r1, const auto& r2) {
                return r1.second.lastUse < r2.second.lastUse;
            });
            SDL_FreeSurface(oldest->second.surface);
            if (Entry* owner = entry(std::get<0>(oldest->first));
                owner && owner->lastRuns == &oldest->second)
                owner->lastRuns = nullptr;
            runs_.erase(oldest);
        }
        // The pixels SDL's blit would write, for copies of the runs straight onto the frame.
        std::vector<uint32_t> pixels;
        if (plainCopies()) pixels = runPixels(surface, *onto->format);
        found = runs_
                    .emplace(key, Runs{surface, 0, std::move(opaque), frame, tint,
                                       std::move(pixels), opaquePixels})
                    .first;
    }
    Runs& runs = drawn ? *drawn : found->second;
    e.lastRuns = &runs;
    runs.lastUse = ++useClock_;
    settleClear();
    SDL_RenderFlush(renderer_);  // what was drawn before lands first
    if (runs.pixels.empty()) {
        if (sheetHeld_) copyHeldSheet(onto, &runs, x, y);
        blitRuns(runs.surface, SDL_Rect{0, 0, runs.surface->w, runs.surface->h}, onto, clip_, x, y);
        return true;
    }
    const SpanPicture picture{&runs.opaque, runs.pixels.data(), runs.surface->w};
    if (sheetHeld_ && stage_ == FrameStage::Cleared) {
        // The first picture over the background: where the frame before had the same one in
        // the same place, its pixels are still there except where other drawing went over.
        const KeptBase now{onto->pixels, image,   frame,   tint,   x, y,
                           clip_.x,      clip_.y, clip_.w, clip_.h};
        // Only over a background that covers the screen: anything less was cleared beneath.
        const bool kept = lastBaseKept_ && lastBase_ == now && held_.area.x == 0 &&
                          held_.area.y == 0 && held_.area.w == width_ && held_.area.h == height_;
        if (kept && sheetBareOnly_)
            copyHeldSheetBare(onto);
        else
            copyHeldSheet(onto, &runs, x, y);
        const uint64_t* only = baseMask_ ? baseMask_ : lastDrawnOver_.data();
        copySpans(picture, onto, clip_, x, y, kept ? only : nullptr, blockShift_);
        baseKeptNow_ = kept;
        base_ = now;
        stage_ = FrameStage::BaseDrawn;
        lastBaseCovers_ = 2 * runs.opaquePixels >= static_cast<int64_t>(width_) * height_;
        base = true;
        return true;
    }
    if (sheetHeld_) copyHeldSheet(onto, &runs, x, y);
    copySpans(picture, onto, clip_, x, y, activeMask_, blockShift_);
    return true;
}

// The held sheet's pixels in the gaps of the first picture where no later draw hides them (as
// findDamage left them). Where a draw hides them, its pixels from the frame before stand, or
// it is drawn again inside the damage: the background shows there either way.
void Canvas::copyHeldSheetBare(SDL_Surface* onto) const {
    sheetHeld_ = false;
    const SDL_Rect& a = held_.area;
    const size_t words = static_cast<size_t>(maskWords_);
    std::vector<uint64_t>& where = sheetRow_;
    where.resize(words);
    for (int row = a.y; row < a.y + a.h; ++row) {
        const size_t at = static_cast<size_t>(row) * words;
        for (size_t w = 0; w < words; ++w) where[w] = gapPixels_[at + w] & ~coverPixels_[at + w];
        uint8_t* to =
            static_cast<uint8_t*>(onto->pixels) + static_cast<ptrdiff_t>(row) * onto->pitch;
        const uint32_t* from =
            held_.pixels +
            static_cast<size_t>((held_.srcY + row - a.y) % held_.frameHeight) * held_.sheetWidth +
            static_cast<size_t>(held_.srcX);
        // Each stretch of set bits, which may run on from one word into the next.
        int start = -1;
        for (size_t w = 0; w < words; ++w) {
            const uint64_t bits = where[w];
            const int left = static_cast<int>(w) * 64;
            int bit = 0;
            while (bit < 64) {
                if (start < 0) {
                    const uint64_t rest = bits >> bit;
                    if (rest == 0) break;
                    bit += std::countr_zero(rest);
                    start = left + bit;
                }
                const uint64_t rest = ~bits >> bit;
                if (rest == 0) break;  // the stretch runs on into the next word
                bit += std::countr_zero(rest);
                const int c0 = std::max(start, a.x), c1 = std::min(left + bit, a.x + a.w);
                if (c1 > c0) copyPixelRun(to + c0 * 4, from + (c0 - a.x), c1 - c0);
                start = -1;
            }
        }
        if (start >= 0 && start < a.x + a.w) {
            const int c0 = std::max(start, a.x), c1 = a.x + a.w;
            copyPixelRun(to + c0 * 4, from + (c0 - a.x), c1 - c0);
        }
    }
}

void Canvas::tileImageNow(ImageRef image, int x, int y, int frame) {
    Entry* e = entry(image);
    if (!e || !renderer_ || clipEmpty_ || frame < 0 ||
        frame >= static_cast<int>(e->picture.frames.size()))
        return;
    const FrameRect& f = e->picture.frames[static_cast<size_t>(frame)];
    if (state_.blend == BlendMode::Alpha && drawAlpha8() == 0) return;  // fully transparent
    const bool anotherHeld = sheetHeld_;
    if (sheetHeld_) settle();  // the new sheet goes over the held one
    if (tileFromSheet(image, *e, frame, x, y)) {
        blank_ = false;
        // A background held back on a cleared frame is not yet drawing over anything.
        if (anotherHeld || !sheetHeld_ || stage_ != FrameStage::Cleared)
            noteDrawnOver(clip_.x, clip_.y, clip_.x + clip_.w, clip_.y + clip_.h);
        return;
    }
    settle();
    blank_ = false;
    noteDrawnOver(clip_.x, clip_.y, clip_.x + clip_.w, clip_.y + clip_.h);
    bool baked = false;
    SDL_Texture* t = textureFor(image, *e, baked);
    if (!t) return;
    const bool opaque = coversAll(*e);
    // The copy whose top-left corner is on (x, y) fixes the grid; start at the grid line at or
    // before the clip rectangle's corner.
    const int64_t startX = x + floorDiv(static_cast<int64_t>(clip_.x) - x, f.width) * f.width;
    const int64_t startY = y + floorDiv(static_cast<int64_t>(clip_.y) - y, f.height) * f.height;
    for (int64_t ty = startY; ty < clip_.y + clip_.h; ty += f.height)
        for (int64_t tx = startX; tx < clip_.x + clip_.w; tx += f.width)
            copyFrame(t, baked, opaque, f, static_cast<int>(tx), static_cast<int>(ty));
}

// On a software renderer, tiling that leaves every pixel of the clip rectangle opaque is one copy
// out of a sheet of the frame repeated: the same pixels as dozens of copies of the frame.
bool Canvas::tileFromSheet(ImageRef image, Entry& e, int frame, int x, int y) {
    if (!software_ || (state_.blend != BlendMode::Masked && state_.blend != BlendMode::Alpha)) return false;
    const bool masked = state_.blend == BlendMode::Masked;
    const Picture& p = e.picture;
    // A translucent tile, or one with translucent pixels, blends.
    if (!masked && (drawAlpha8() != 255 || p.partialAlpha)) return false;
    const FrameRect& f = p.frames[static_cast<size_t>(frame)];
    if (f.width > width_ || f.height > height_) return false;  // a few copies anyway
    // Holes in the tile show what lies beneath: known only on a freshly cleared screen.
    const bool holes = !e.opaque;
    if (holes && !blank_) return false;
    const uint32_t r = channel(state_.r), g = channel(state_.g), b = channel(state_.b);
    const uint64_t key = (static_cast<uint64_t>(masked) << 56) | (static_cast<uint64_t>(r) << 48) |
                         (static_cast<uint64_t>(g) << 40) | (static_cast<uint64_t>(b) << 32) |
                         (holes ? (1ull << 24) | blankColour_ : 0);
    // The sheet holds each row of the frame once, repeated across the screen and a frame more:
    // small enough that the rows read stay in the processor's cache. An odd width makes rows no
    // multiple of 8 bytes long, so SDL copies them with the C library's memcpy instead of its
    // own slower 8-byte loop.
    const int sheetWidth = (width_ + f.width) | 1, sheetHeight = f.height;
    Sheet* sheet = nullptr;
    for (Sheet& s : sheets_) {
        if (s.image == image && s.frame == frame && s.key == key && s.width == sheetWidth &&
            s.height == sheetHeight)
            sheet = &s;
    }
    if (!sheet) {
        std::vector<uint32_t> px(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
        for (int ty = 0; ty < f.height; ++ty) {
            for (int tx = 0; tx < f.width; ++tx) {
                uint32_t v = bakedPixel(
                    p.argb[static_cast<size_t>(f.y + ty) * p.width + static_cast<size_t>(f.x + tx)],
                    masked, r, g, b, 255);
                if ((v >> 24) == 0) v = 0xFF000000u | blankColour_;
                if ((v >> 24) != 255) return false;  // a partly transparent pixel blends
                px[static_cast<size_t>(ty) * f.width + static_cast<size_t>(tx)] = v;
            }
        }
        const std::vector<uint32_t> all =
            repeatFrame(px, f.width, f.height, sheetWidth, sheetHeight);
        std::vector<uint32_t> converted;
        if (plainCopies())
            converted = convertOpaque(targetFormat_, sheetWidth, sheetHeight, all.data());
        SDL_Texture* t =
            plainCopies()
                ? makeOpaqueTexture(renderer_, targetFormat_, sheetWidth, sheetHeight, converted)
                : makeTexture(renderer_, sheetWidth, sheetHeight, all.data());
        if (!t) return false;
        if (sheets_.size() >= maxSheets) {
            auto oldest = std::min_element(
                sheets_.begin(), sheets_.end(),
                [](const Sheet& s1, const Sheet& s2) { return s1.lastUse < s2.lastUse; });
            SDL_DestroyTexture(oldest->texture);
            sheets_.erase(oldest);
        }
        sheets_.push_back(
            Sheet{image, frame, key, sheetWidth, sheetHeight, t, 0, std::move(converted)});
        sheet = &sheets_.back();
    }
    sheet->lastUse = ++useClock_;
    // A copy over the whole screen hides a clear held back: it need not be done at all.
    if (clip_.x == 0 && clip_.y == 0 && clip_.w == width_ && clip_.h == height_)
        clearPending_ = false;
    else
        settle();
    SDL_SetTextureBlendMode(sheet->texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(sheet->texture, 255);
    SDL_SetTextureColorMod(sheet->texture, 255, 255, 255);
    const int srcX = sheetOffset(clip_.x, x, f.width);
    int srcY = sheetOffset(clip_.y, y, f.height);
    if (!sheet->pixels.empty() && directSurface()) {
        held_ = HeldSheet{sheet->pixels.data(), sheet->texture, sheetWidth, f.height, srcX, srcY,
                          clip_};
        sheetHeld_ = true;
        return true;
    }
    // Down the clip rectangle in bands of at most a frame's height.
    for (int top = clip_.y; top < clip_.y + clip_.h; top += f.height - srcY, srcY = 0) {
        const int rows = std::min(f.height - srcY, clip_.y + clip_.h - top);
        const SDL_Rect src{srcX, srcY, clip_.w, rows};
        const SDL_Rect dst{clip_.x, top, clip_.w, rows};
        SDL_RenderCopy(renderer_, sheet->texture, &src, &dst);
    }
    return true;
}

void Canvas::drawRectNow(int x, int y, int width, int height) {
    if (!renderer_ || clipEmpty_ || width <= 0 || height <= 0) return;
    const int64_t x0 = std::max<int64_t>(x, clip_.x), y0 = std::max<int64_t>(y, clip_.y);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, clip_.x + clip_.w);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, clip_.y + clip_.h);
    if (x1 <= x0 || y1 <= y0) return;
    if (state_.blend == BlendMode::Alpha && drawAlpha8() == 0) return;  // fully transparent
    settle();
    noteDrawnOver(x0, y0, x1, y1);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    uint8_t alpha = 255;
    switch (state_.blend) {
        case BlendMode::Alpha:
            mode = SDL_BLENDMODE_BLEND;
            alpha = static_cast<uint8_t>(std::lrint(state_.alpha * 255.0f));
            break;
        case BlendMode::Additive:
            mode = SDL_BLENDMODE_ADD;
            alpha = static_cast<uint8_t>(std::lrint(state_.alpha * 255.0f));
            break;
        case BlendMode::Multiply:
            mode = SDL_BLENDMODE_MOD;
            break;
        default:
            break;  // masked and solid: opaque
    }
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_SetRenderDrawColor(renderer_, channel(state_.r), channel(state_.g), channel(state_.b),
                           alpha);
    SDL_Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0)};
    SDL_RenderFillRect(renderer_, &r);
    blank_ = false;
}

}  // namespace quindle
