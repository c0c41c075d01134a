// The decision of how a picture is drawn, the cache of what is made for it, and the draws
// through SDL's software renderer that every way falls back on.
#include "platform/painter.h"

#include <algorithm>

#include "platform/software_blits.h"

namespace quindle {

// Decides from the mode first and the pixels second. Masked or Alpha at opacity 255 without
// partial alpha can be copied as memory. Alpha at 128 mixes with what lies beneath, so even an
// opaque picture gets Baked, as does everything in these two modes when the frame cannot take
// copies.
Way wayOf(const HeldPicture& held, BlendMode blend, const Tint& tint, bool copiesMemory) {
    if (blend == BlendMode::Alpha && tint.alpha == 0) return Way::Nothing;
    if (blend != BlendMode::Masked && blend != BlendMode::Alpha) return Way::Modulated;
    // Every pixel either covers what lies beneath or leaves it: a copy of some pixels.
    const bool allOrNothing =
        blend == BlendMode::Masked || (tint.alpha == 255 && !held.picture.partialAlpha);
    if (allOrNothing && copiesMemory) return held.opaque ? Way::Copy : Way::Runs;
    return Way::Baked;
}

// Integer division rounds down: alpha 128 at opacity 128 gives 128 * 128 / 255 = 64. The mask step
// comes before the opacity, so a masked pixel of alpha 1 counts as 255 there.
uint32_t bakedPixel(uint32_t v, const Tint& t) {
    uint32_t a = v >> 24;
    if (t.masked) a = a == 0 ? 0 : 255;
    a = a * t.alpha / 255;
    return (a << 24) | ((((v >> 16) & 255) * t.r / 255) << 16) |
           ((((v >> 8) & 255) * t.g / 255) << 8) | ((v & 255) * t.b / 255);
}

// A hit renews the entry's stamp, which keeps it from being thrown out early. The pointer stays
// good until the entry is removed; growth of the map does not move entries.
Made* PictureCache::find(const MadeKey& key) {
    auto it = made_.find(key);
    if (it == made_.end()) return nullptr;
    it->second.lastUse = ++clock_;
    return &it->second;
}

Made* PictureCache::add(const MadeKey& key, Made made) {
    made.bytes += made.pixels.size() * 4 + sizeof(Made);
    for (const auto& row : made.spans) made.bytes += row.size() * sizeof(row[0]);
    if (made.texture) made.bytes += static_cast<size_t>(made.width) * made.height * 4;
    while (bytes_ + made.bytes > budget) {
        auto oldest = made_.end();
        for (auto it = made_.begin(); it != made_.end(); ++it) {
            if (pinned_ && it->first == pin_) continue;
            if (oldest == made_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        if (oldest == made_.end()) break;  // only the pinned entry: over budget until let go
        bytes_ -= oldest->second.bytes;
        release(oldest->second, true);
        made_.erase(oldest);
    }
    made.lastUse = ++clock_;
    bytes_ += made.bytes;
    auto [it, fresh] = made_.insert_or_assign(key, std::move(made));
    return &it->second;
}

void PictureCache::release(Made& made, bool rendererAlive) {
    if (made.texture && rendererAlive) SDL_DestroyTexture(made.texture);
    made.texture = nullptr;
}

// The key is copied and need not outlive the call. There is one pin: a new key replaces the last.
void PictureCache::pin(const MadeKey* key) {
    pinned_ = key != nullptr;
    if (key) pin_ = *key;
}

void PictureCache::dropAll(bool rendererAlive) {
    pinned_ = false;
    for (auto& [key, made] : made_) release(made, rendererAlive);
    made_.clear();
    bytes_ = 0;
}

namespace {

SDL_Texture* argbTexture(SDL_Renderer* renderer, int w, int h, const uint32_t* argb) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, argb, w * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

bool allOpaque(const std::vector<uint32_t>& argb) {
    return std::all_of(argb.begin(), argb.end(), [](uint32_t px) { return (px >> 24) == 255; });
}

// Whether the draw hides everything beneath its frame.
bool coversAll(const PictureDraw& d) {
    return d.held->opaque &&
           (d.blend == BlendMode::Masked || (d.blend == BlendMode::Alpha && d.tint.alpha == 255));
}

}  // namespace

SDL_Texture* pictureTexture(SDL_Renderer* renderer, PictureCache& cache, const PictureDraw& d,
                            Uint32 opaqueFormat) {
    // Modulated draws leave the tint to the renderer; masked ones still need the alpha made
    // all or nothing.
    const Tint tint = d.way == Way::Modulated
                          ? Tint{d.blend == BlendMode::Masked && d.held->picture.partialAlpha}
                          : d.tint;
    // Frame -1 stands for the whole picture, so all its frames share one texture and renderFrame
    // picks the part.
    const MadeKey key{d.image, -1, MadeKind::Texture, tint.key(), 0};
    if (Made* made = cache.find(key)) return made->texture;
    const Picture& p = d.held->picture;
    std::vector<uint32_t> px(p.argb);
    for (uint32_t& v : px) v = bakedPixel(v, tint);
    Made made;
    made.width = p.width;
    made.height = p.height;
    // Tested after baking, since opacity below 255 makes an opaque picture translucent, and then
    // it needs the alpha channel.
    made.texture =
        opaqueFormat != 0 && allOpaque(px)
            ? makeOpaqueTexture(renderer, opaqueFormat, p.width, p.height,
                                convertOpaque(opaqueFormat, p.width, p.height, px.data()))
            : argbTexture(renderer, p.width, p.height, px.data());
    // A failure is not cached, so the next draw tries again.
    if (!made.texture) return nullptr;
    return cache.add(key, std::move(made))->texture;
}

void renderFrame(SDL_Renderer* renderer, SDL_Texture* texture, const PictureDraw& d,
                 const FrameRect& frame, int x, int y) {
    // These neutral factors stand unless the way is Modulated: a baked texture already holds its
    // tint, and applying it here would tint twice.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    uint8_t alpha = 255, r = 255, g = 255, b = 255;
    if (d.way == Way::Modulated) {
        r = d.tint.r, g = d.tint.g, b = d.tint.b;
        switch (d.blend) {
            case BlendMode::Solid:
                mode = SDL_BLENDMODE_NONE;
                break;
            case BlendMode::Alpha:
                alpha = d.tint.alpha;
                break;
            case BlendMode::Additive:
                mode = SDL_BLENDMODE_ADD;
                alpha = d.tint.alpha;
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
    if (coversAll(d) && mode == SDL_BLENDMODE_BLEND && alpha == 255) mode = SDL_BLENDMODE_NONE;
    // All three are set on each draw because they stay with the texture, which the cache hands to
    // other draws.
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureColorMod(texture, r, g, b);
    const SDL_Rect src{frame.x, frame.y, frame.width, frame.height};
    const SDL_Rect dst{x, y, frame.width, frame.height};
    SDL_RenderCopy(renderer, texture, &src, &dst);
}

void renderRect(SDL_Renderer* renderer, const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g,
                uint8_t b, uint8_t alpha) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    switch (blend) {
        case BlendMode::Alpha:
            mode = SDL_BLENDMODE_BLEND;
            break;
        case BlendMode::Additive:
            mode = SDL_BLENDMODE_ADD;
            break;
        case BlendMode::Multiply:
            mode = SDL_BLENDMODE_MOD;
            // SDL's MOD mode multiplies colours only and takes no account of alpha.
            alpha = 255;
            break;
        default:
            alpha = 255;  // masked and solid: opaque
            break;
    }
    SDL_SetRenderDrawBlendMode(renderer, mode);
    SDL_SetRenderDrawColor(renderer, r, g, b, alpha);
    SDL_RenderFillRect(renderer, &area);
}

}  // namespace quindle
