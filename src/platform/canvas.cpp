// Drawing with the game's blend modes, tint, opacity and clip rectangle: the drawing state and
// its checks here, the pixels put down by a painter chosen for the renderer.
#include "platform/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/painter.h"

namespace quindle {

namespace {
// Keeps the drawing state, checks and clips each call against it, and hands what is left to a
// Painter. The state outlives the painter, which exists only while a renderer is attached and is
// rebuilt on attach and setSize. Setters therefore work without a renderer, while draws then do
// nothing. A picture draw goes from its reference to a HeldPicture, then through wayOf, which may
// find there is nothing to do, and on to the painter.
uint8_t channel(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
}  // namespace

struct Canvas::Impl {
    std::vector<std::unique_ptr<HeldPicture>> pictures;
    PictureCache cache;
    // Built with a reference to cache, so it is declared after it and destroyed before it.
    std::unique_ptr<Painter> painter;
    SDL_Renderer* renderer = nullptr;
    uint32_t format = SDL_PIXELFORMAT_ARGB8888;
    std::function<SDL_Surface*()> surfaceSource;
    SDL_Rect clip{};  // the viewport within the screen
    // When set, clip still holds the last non-empty rectangle, so draws must test this flag before
    // using clip.
    bool clipEmpty = false;

    // References count from 1: reference 1 is pictures[0], and 0 or anything past the end gives
    // null.
    HeldPicture* held(ImageRef image) {
        if (image < 1 || image > static_cast<ImageRef>(pictures.size())) return nullptr;
        return pictures[static_cast<size_t>(image - 1)].get();
    }
};

Canvas::Canvas(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    setSize(width, height);
}

Canvas::~Canvas() { detach(); }

void Canvas::attach(SDL_Renderer* renderer, uint32_t targetFormat) {
    finishFrame();  // onto the renderer it was drawn for
    impl_->painter.reset();
    // Must come before renderer is replaced, because the argument tells whether the old one
    // existed.
    impl_->cache.dropAll(impl_->renderer != nullptr);
    impl_->renderer = renderer;
    impl_->format = targetFormat;
    makePainter();
    restoreClip();
}

void Canvas::detach() {
    impl_->painter.reset();
    impl_->cache.dropAll(impl_->renderer != nullptr);
    impl_->renderer = nullptr;
}

void Canvas::restoreClip() {
    if (impl_->painter && !impl_->clipEmpty) impl_->painter->setClip(impl_->clip);
}

void Canvas::setSurfaceSource(std::function<SDL_Surface*()> source) {
    impl_->surfaceSource = std::move(source);
}

// The clip is set again as well, since the viewport has not changed.
void Canvas::destinationChanged() {
    if (impl_->painter) impl_->painter->destinationChanged();
    restoreClip();
}

// The frame is finished before the size changes, while the painter built for the old size still
// exists.
void Canvas::setSize(int width, int height) {
    finishFrame();
    width_ = width;
    height_ = height;
    makePainter();
    setViewport(0, 0, width, height);
}

// A painter for the renderer and the size: what was made for another is dropped with it.
void Canvas::makePainter() {
    // A new painter has no clip yet, so callers follow with restoreClip or setViewport. The lambda
    // looks up surfaceSource at each call, so a source set after attach is still found.
    Impl& m = *impl_;
    m.painter.reset();
    m.cache.dropAll(m.renderer != nullptr);
    if (m.renderer)
        m.painter = std::make_unique<Painter>(
            m.renderer, m.format, width_, height_,
            [impl = impl_.get()] { return impl->surfaceSource ? impl->surfaceSource() : nullptr; },
            m.cache);
}

ImageRef Canvas::addPicture(Picture picture) {
    auto held = std::make_unique<HeldPicture>();
    held->picture = std::move(picture);
    const auto& argb = held->picture.argb;
    // One pixel with alpha below 255 makes the whole picture count as not opaque.
    held->opaque =
        std::all_of(argb.begin(), argb.end(), [](uint32_t px) { return (px >> 24) == 255; });
    impl_->pictures.push_back(std::move(held));
    // The size after the push is the new reference, so the first picture gets 1. Each picture has
    // its own allocation, so pointers from picture() stay valid as the vector grows.
    return static_cast<ImageRef>(impl_->pictures.size());
}

const Picture* Canvas::picture(ImageRef image) const {
    const HeldPicture* held = impl_->held(image);
    return held ? &held->picture : nullptr;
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
    // NaN would pass through clamp unchanged and has no usable conversion in alpha8, so it becomes
    // fully transparent.
    state_.alpha = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
}

void Canvas::setBlendMode(BlendMode mode) {
    // A value outside the enum's range leaves the previous mode in force.
    if (mode >= BlendMode::Masked && mode <= BlendMode::Multiply) state_.blend = mode;
}

void Canvas::setViewport(int x, int y, int width, int height) {
    state_.viewport = {x, y, width, height};
    // The state keeps the rectangle as given, while the clip is its overlap with the screen. On a
    // screen 320 wide, x = -10 with width 50 gives x0 = 0 and x1 = 40. The sums are 64-bit so that
    // a large x plus width cannot overflow.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, width_);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, height_);
    impl_->clipEmpty = x1 <= x0 || y1 <= y0;
    if (impl_->clipEmpty) return;
    impl_->clip = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                   static_cast<int>(y1 - y0)};
    restoreClip();
}

void Canvas::clear() {
    if (!impl_->painter) return;
    // Packed as 0x00RRGGBB: 255, 128, 0 becomes 0xFF8000. The viewport plays no part, even an
    // empty one.
    impl_->painter->clear((static_cast<uint32_t>(channel(state_.clearR)) << 16) |
                          (static_cast<uint32_t>(channel(state_.clearG)) << 8) |
                          channel(state_.clearB));
}

void Canvas::finishFrame() {
    if (impl_->painter) impl_->painter->finish();
}

namespace {

uint8_t alpha8(float alpha) { return static_cast<uint8_t>(std::lrint(alpha * 255.0f)); }

// Masked drawing ignores the opacity that was set and carries 255 instead.
Tint tintOf(const DrawState& s) {
    const bool masked = s.blend == BlendMode::Masked;
    return Tint{masked, channel(s.r), channel(s.g), channel(s.b),
                masked ? uint8_t{255} : alpha8(s.alpha)};
}

}  // namespace

void Canvas::drawImage(ImageRef image, int x, int y, int frame) {
    Impl& m = *impl_;
    HeldPicture* held = m.held(image);
    if (!held || !m.painter || m.clipEmpty || frame < 0 ||
        frame >= static_cast<int>(held->picture.frames.size()))
        return;
    const FrameRect& f = held->picture.frames[static_cast<size_t>(frame)];
    // Culled in 64 bits, so SDL only ever sees coordinates near the screen.
    const int64_t x0 = x, y0 = y, x1 = x0 + f.width, y1 = y0 + f.height;
    const SDL_Rect& c = m.clip;
    // Edges are half-open: with the clip at 0, a frame 16 wide at x = -16 ends at 0 and is
    // skipped, while at -15 one column remains.
    if (x1 <= c.x || y1 <= c.y || x0 >= c.x + c.w || y0 >= c.y + c.h) return;
    const Tint tint = tintOf(state_);
    const Way way = wayOf(*held, state_.blend, tint, m.painter->copiesMemory());
    if (way == Way::Nothing) return;
    m.painter->image(PictureDraw{image, held, frame, x, y, state_.blend, tint, way});
}

// Unlike drawImage, there is no culling by position, since a single frame's rectangle does not
// bound what tiling covers.
void Canvas::tileImage(ImageRef image, int x, int y, int frame) {
    Impl& m = *impl_;
    HeldPicture* held = m.held(image);
    if (!held || !m.painter || m.clipEmpty || frame < 0 ||
        frame >= static_cast<int>(held->picture.frames.size()))
        return;
    const Tint tint = tintOf(state_);
    const Way way = wayOf(*held, state_.blend, tint, m.painter->copiesMemory());
    if (way == Way::Nothing) return;
    m.painter->tile(PictureDraw{image, held, frame, x, y, state_.blend, tint, way});
}

void Canvas::drawRect(int x, int y, int width, int height) {
    Impl& m = *impl_;
    if (!m.painter || m.clipEmpty || width <= 0 || height <= 0) return;
    const SDL_Rect& c = m.clip;
    const int64_t x0 = std::max<int64_t>(x, c.x), y0 = std::max<int64_t>(y, c.y);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, c.x + c.w);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, c.y + c.h);
    if (x1 <= x0 || y1 <= y0) return;
    const uint8_t alpha = alpha8(state_.alpha);
    // Only Alpha mode can stop here; the other modes reach the painter even with alpha 0.
    if (state_.blend == BlendMode::Alpha && alpha == 0) return;  // fully transparent
    m.painter->rect(SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                             static_cast<int>(y1 - y0)},
                    state_.blend, channel(state_.r), channel(state_.g), channel(state_.b), alpha);
}

}  // namespace quindle
