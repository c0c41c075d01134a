// The painter: SDL's software renderer, with the cheapest copies straight onto the frame's
// pixels where the platform hands them over.
#include <algorithm>
#include <cstring>

#include "platform/painter.h"
#include "platform/software_blits.h"

namespace quindle {

Painter::Painter(SDL_Renderer* renderer, Uint32 format, int width, int height,
                 std::function<SDL_Surface*()> surface, PictureCache& cache)
    : renderer_(renderer),
      format_(format),
      width_(width),
      height_(height),
      surface_(std::move(surface)),
      cache_(cache) {}

bool Painter::copiesMemory() const { return copiesAsMemory(format_); }

// While the frame is put off, clip_ is the clip rectangle as last given; the renderer's is set
// as the frame is drawn.
void Painter::setClip(const SDL_Rect& clip) {
    if (putsOff())
        clip_ = clip;
    else
        useClip(clip);
}

void Painter::useClip(const SDL_Rect& clip) {
    clip_ = clip;
    SDL_RenderSetClipRect(renderer_, &clip_);
}

void Painter::destinationChanged() { blank_.blank = false; }

void Painter::clear(uint32_t rgb) {
    if (!putsOff()) return clearNow(rgb);
    Op op{Op::Kind::Clear, clip_};
    op.rgb = rgb;
    ops_.push_back(op);
}

void Painter::image(const PictureDraw& d) {
    if (!putsOff()) return imageNow(d);
    Op op{Op::Kind::Image, clip_};
    op.draw = d;
    ops_.push_back(op);
}

void Painter::tile(const PictureDraw& d) {
    if (!putsOff()) return tileNow(d);
    Op op{Op::Kind::Tile, clip_};
    op.draw = d;
    ops_.push_back(op);
}

void Painter::rect(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t alpha) {
    if (!putsOff()) return rectNow(area, blend, r, g, b, alpha);
    Op op{Op::Kind::Rect, clip_, {}, area, blend, r, g, b, alpha};
    ops_.push_back(op);
}

namespace {
bool sameRect(const SDL_Rect& p, const SDL_Rect& q) {
    return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
}
}  // namespace

bool Painter::same(const Op& a, const Op& b) {
    if (a.kind != b.kind || !sameRect(a.clip, b.clip)) return false;
    const PictureDraw &p = a.draw, &q = b.draw;
    switch (a.kind) {
        case Op::Kind::Clear:
            return a.rgb == b.rgb;
        case Op::Kind::Image:
        case Op::Kind::Tile:
            return p.image == q.image && p.frame == q.frame && p.x == q.x && p.y == q.y &&
                   p.blend == q.blend && p.tint.key() == q.tint.key() && p.way == q.way;
        case Op::Kind::Rect:
            return sameRect(a.area, b.area) && a.blend == b.blend && a.r == b.r && a.g == b.g &&
                   a.b == b.b && a.alpha == b.alpha;
    }
    return false;
}

bool Painter::isFade(const Op& op) const {
    return op.kind == Op::Kind::Rect && op.blend == BlendMode::Alpha && op.alpha > 0 &&
           op.alpha < 255 && op.area.x == 0 && op.area.y == 0 && op.area.w == width_ &&
           op.area.h == height_;
}

void Painter::play(const Op& op, const Op* before) {
    if (!before || !sameRect(op.clip, before->clip)) useClip(op.clip);
    switch (op.kind) {
        case Op::Kind::Clear:
            return clearNow(op.rgb);
        case Op::Kind::Image:
            return imageNow(op.draw);
        case Op::Kind::Tile:
            return tileNow(op.draw);
        case Op::Kind::Rect:
            return rectNow(op.area, op.blend, op.r, op.g, op.b, op.alpha);
    }
}

// A frame that starts with a clear is all its own draws. When it draws what the last one drew
// but for its fade, the picture beneath the fade is the last one's: set aside the second time
// it comes, and blended from after that, it need not be drawn at all.
void Painter::finish() {
    SDL_Surface* onto = directSurface();
    const bool fades = onto && ops_.size() >= 2 && isFade(ops_.back());
    const size_t beneath = ops_.size() - (fades ? 1 : 0);
    // Looked at only where it can serve: under a fade, or to keep the picture set aside.
    const bool again = (fades || !unfaded_.empty()) && !ops_.empty() &&
                       ops_.front().kind == Op::Kind::Clear &&
                       beneath == lastOps_.size() &&
                       std::equal(lastOps_.begin(), lastOps_.end(), ops_.begin(), same);
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if (!again) unfaded_.clear();
    const auto setAside = [&] {
        return unfaded_.size() != pixels
                   ? nullptr
                   : SDL_CreateRGBSurfaceWithFormatFrom(unfaded_.data(), width_, height_, 32,
                                                        width_ * 4, format_);
    };
    SDL_Surface* from = fades ? setAside() : nullptr;
    const SDL_Rect wanted = clip_;
    if (!from) {
        for (size_t i = 0; i < beneath; ++i) play(ops_[i], i > 0 ? &ops_[i - 1] : nullptr);
        settle();
    }
    if (fades) {
        const Op& fade = ops_.back();
        SDL_RenderFlush(renderer_);
        if (again && !from) {
            unfaded_.resize(pixels);
            for (int y = 0; y < height_; ++y)
                std::memcpy(unfaded_.data() + static_cast<size_t>(y) * width_,
                            static_cast<const uint8_t*>(onto->pixels) +
                                static_cast<ptrdiff_t>(y) * onto->pitch,
                            static_cast<size_t>(width_) * 4);
            from = setAside();
        }
        useClip(fade.clip);
        blank_.blank = false;
        // In this format the blend from the picture set aside cannot fail.
        if (!from || !blendRect(onto, fade.area, fade.r, fade.g, fade.b, fade.alpha, from))
            rectNow(fade.area, fade.blend, fade.r, fade.g, fade.b, fade.alpha);
        SDL_FreeSurface(from);
    }
    ops_.resize(beneath);
    lastOps_.swap(ops_);
    ops_.clear();
    useClip(wanted);
    settle();
    SDL_RenderFlush(renderer_);
}

void Painter::clearNow(uint32_t rgb) {
    held_.reset();
    cache_.pin(nullptr);
    blank_ = Blank{true, true, rgb};
}

// The frame's pixels when the platform hands them over as they are at the moment.
SDL_Surface* Painter::directSurface() const {
    SDL_Surface* s = surface_ ? surface_() : nullptr;
    if (!s || s->w != width_ || s->h != height_ || s->format->format != format_ || SDL_MUSTLOCK(s))
        return nullptr;
    return s;
}

// One frame of a picture, tinted, as runs (a frame of its own: runs out of a wide strip would
// walk every row across the whole strip), with the pixels SDL's run-length blit writes.
const Made* Painter::runsOf(const PictureDraw& d, const SDL_PixelFormat& like) {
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
    return cache_.add(key, std::move(made));
}

// An opaque picture, tinted, in the frame's format by SDL's own conversion.
const Made* Painter::copyOf(const PictureDraw& d) {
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

void Painter::imageNow(const PictureDraw& d) {
    const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
    SDL_Surface* onto = d.way == Way::Runs || d.way == Way::Copy ? directSurface() : nullptr;
    if (d.way == Way::Runs && onto) {
        if (const Made* runs = runsOf(d, *onto->format)) {
            settleClear();
            SDL_RenderFlush(renderer_);  // what was drawn before lands first
            if (held_) copyHeldSheet(onto, runs, d.x, d.y);
            const SpanPicture picture{&runs->spans, runs->pixels.data(), runs->width};
            copySpans(picture, onto, clip_, d.x, d.y);
            blank_.blank = false;
            return;
        }
    }
    settle();
    blank_.blank = false;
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

void Painter::tileNow(const PictureDraw& d) {
    if (held_) settle();  // the new sheet goes over the held one
    if (tileFromSheet(d)) {
        blank_.blank = false;
        return;
    }
    settle();
    blank_.blank = false;
    tileThroughRenderer(d);
}

// Copies of the frame through the renderer over the clip rectangle, on the grid the copy with
// its corner on the draw's (x, y) fixes.
void Painter::tileThroughRenderer(const PictureDraw& d) {
    SDL_Texture* t = pictureTexture(renderer_, cache_, d, copiesAsMemory(format_) ? format_ : 0);
    if (!t) return;
    const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
    const int64_t startX = clip_.x - sheetOffset(clip_.x, d.x, f.width);
    const int64_t startY = clip_.y - sheetOffset(clip_.y, d.y, f.height);
    for (int64_t ty = startY; ty < clip_.y + clip_.h; ty += f.height)
        for (int64_t tx = startX; tx < clip_.x + clip_.w; tx += f.width)
            renderFrame(renderer_, t, d, f, static_cast<int>(tx), static_cast<int>(ty));
}

const Made* Painter::sheetFor(const PictureDraw& d, MadeKey& key) {
    const bool masked = d.blend == BlendMode::Masked;
    if (!masked && d.blend != BlendMode::Alpha) return nullptr;
    const Picture& p = d.held->picture;
    // A translucent tile, or one with translucent pixels, blends.
    if (!masked && (d.tint.alpha != 255 || p.partialAlpha)) return nullptr;
    const FrameRect& f = p.frames[static_cast<size_t>(d.frame)];
    if (f.width > width_ || f.height > height_) return nullptr;  // a few copies anyway
    // Holes in the tile show what lies beneath: known only on a freshly cleared screen.
    const bool holes = !d.held->opaque;
    if (holes && !blank_.blank) return nullptr;
    key = MadeKey{d.image, d.frame, MadeKind::Sheet, d.tint.key(),
                  holes ? (1u << 24) | blank_.colour : 0};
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
            if ((v >> 24) == 0) v = 0xFF000000u | blank_.colour;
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
bool Painter::tileFromSheet(const PictureDraw& d) {
    MadeKey key{};
    const Made* sheet = sheetFor(d, key);
    if (!sheet) return false;
    const FrameRect& f = d.held->picture.frames[static_cast<size_t>(d.frame)];
    // A copy over the whole screen hides a clear held back: it need not be done at all.
    if (clip_.x == 0 && clip_.y == 0 && clip_.w == width_ && clip_.h == height_)
        blank_.pending = false;
    else
        settle();
    const int srcX = sheetOffset(clip_.x, d.x, f.width);
    const int srcY = sheetOffset(clip_.y, d.y, f.height);
    held_ = HeldSheet{key, f.height, srcX, srcY, clip_};
    if (!sheet->pixels.empty() && directSurface()) {
        cache_.pin(&held_->key);
        return true;
    }
    copyHeldSheetByRenderer();
    return true;
}

void Painter::rectNow(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t alpha) {
    settle();
    blank_.blank = false;
    // A translucent rectangle (a fade) blended by our own loop, to the same pixels as SDL's.
    if (blend == BlendMode::Alpha && alpha < 255) {
        if (SDL_Surface* onto = directSurface()) {
            SDL_RenderFlush(renderer_);
            if (blendRect(onto, area, r, g, b, alpha)) return;
        }
    }
    renderRect(renderer_, area, blend, r, g, b, alpha);
}

void Painter::settleClear() {
    if (!blank_.pending) return;
    blank_.pending = false;
    const uint32_t c = blank_.colour;
    SDL_SetRenderDrawColor(renderer_, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                           static_cast<uint8_t>(c), 255);
    SDL_RenderClear(renderer_);  // the whole frame, whatever the clip rectangle
}

void Painter::settle() {
    settleClear();
    if (!held_) return;
    if (SDL_Surface* onto = directSurface()) {
        SDL_RenderFlush(renderer_);
        copyHeldSheet(onto, nullptr, 0, 0);
        return;
    }
    // The window's pixels went away (it was resized): through the renderer after all.
    copyHeldSheetByRenderer();
}

// The held sheet through the renderer, down its area in bands of at most a frame's height.
void Painter::copyHeldSheetByRenderer() {
    const HeldSheet held = *held_;
    held_.reset();
    cache_.pin(nullptr);
    const Made* sheet = cache_.find(held.key);
    if (!sheet) return;
    SDL_RenderSetClipRect(renderer_, &held.area);
    const SDL_Rect& a = held.area;
    int srcY = held.srcY;
    for (int top = a.y; top < a.y + a.h; top += held.frameHeight - srcY, srcY = 0) {
        const int rows = std::min(held.frameHeight - srcY, a.y + a.h - top);
        const SDL_Rect src{held.srcX, srcY, a.w, rows};
        const SDL_Rect dst{a.x, top, a.w, rows};
        SDL_RenderCopy(renderer_, sheet->texture, &src, &dst);
    }
    SDL_RenderSetClipRect(renderer_, &clip_);
}

// The held sheet's rows, less the opaque spans of `over` drawn with its corner at (x, y) inside
// the clip rectangle: those pixels are about to be drawn over.
void Painter::copyHeldSheet(SDL_Surface* onto, const Made* over, int x, int y) {
    const HeldSheet held = *held_;
    held_.reset();
    cache_.pin(nullptr);
    const Made* sheet = cache_.find(held.key);
    if (!sheet) return;
    const SDL_Rect& a = held.area;
    const int overTop = over ? std::max(y, clip_.y) : 0;
    const int overBottom =
        over ? std::min(y + static_cast<int>(over->spans.size()), clip_.y + clip_.h) : 0;
    for (int row = a.y; row < a.y + a.h; ++row) {
        uint8_t* to =
            static_cast<uint8_t*>(onto->pixels) + static_cast<ptrdiff_t>(row) * onto->pitch;
        // The sheet's pixels for this row, from the area's left edge.
        const uint32_t* from =
            sheet->pixels.data() +
            static_cast<size_t>((held.srcY + row - a.y) % held.frameHeight) * sheet->width +
            static_cast<size_t>(held.srcX);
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

}  // namespace quindle
