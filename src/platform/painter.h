// How the canvas's draws go onto pixels: the decision of how a picture is drawn, the one cache
// of what is made from pictures for drawing, and the painter (SDL's software renderer on a
// picture in memory, with copies straight onto it).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/picture.h"
#include "platform/platform.h"

namespace quindle {

// A picture the canvas holds, with what is known of it from its pixels.
struct HeldPicture {
    Picture picture;
    bool opaque = false;  // no pixel is even partly transparent
};

// How one draw of a picture goes onto the pixels, decided once for the draw.
enum class Way : uint8_t {
    Nothing,    // fully transparent
    Copy,       // opaque after its tint: copied as memory in the frame's format
    Runs,       // every pixel all or nothing: copied as spans of opaque pixels
    Baked,      // the tint and opacity worked into a texture the renderer blends
    Modulated,  // the picture's own texture, tinted and blended by the renderer (the modes
                // the game does not use: solid, additive, multiplying)
};

// The tint and opacity worked into a picture's pixels. Masked drawing makes the alpha all or
// nothing and ignores the opacity.
struct Tint {
    bool masked = true;
    uint8_t r = 255, g = 255, b = 255, alpha = 255;
    bool white() const { return r == 255 && g == 255 && b == 255; }
    uint64_t key() const {
        return (static_cast<uint64_t>(masked) << 32) | (static_cast<uint64_t>(r) << 24) |
               (static_cast<uint64_t>(g) << 16) | (static_cast<uint64_t>(b) << 8) | alpha;
    }
};

// The one decision of how a picture is drawn in the given mode, tint and opacity (0..255),
// onto a frame whose format takes pictures as plain memory copies or not.
Way wayOf(const HeldPicture& picture, BlendMode blend, const Tint& tint, bool copiesMemory);

// A pixel with the tint and opacity worked in: the same sums SDL's modulated blits do, each
// channel times its factor over 255.
uint32_t bakedPixel(uint32_t argb, const Tint& tint);

// One picture draw as a painter gets it.
struct PictureDraw {
    ImageRef image;
    const HeldPicture* held;
    int frame;
    int x, y;
    BlendMode blend;
    Tint tint;
    Way way;
};

// What a painter made from a picture for drawing it one way.
struct Made {
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels;                         // in the frame's format
    std::vector<std::vector<std::pair<int, int>>> spans;  // each row's opaque [start, end)
    int width = 0, height = 0;
    size_t bytes = 0;
    uint64_t lastUse = 0;
};

enum class MadeKind : uint8_t { Texture, Copy, Runs, Sheet };

struct MadeKey {
    ImageRef image;
    int frame;  // -1: the whole picture
    MadeKind kind;
    uint64_t tint;   // Tint::key()
    uint32_t extra;  // a sheet's hole colour (bit 24 set when it has holes)
    bool operator==(const MadeKey&) const = default;
};

struct MadeKeyHash {
    size_t operator()(const MadeKey& k) const {
        uint64_t h = k.tint * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<uint64_t>(k.image) << 40) ^ (static_cast<uint64_t>(k.frame) << 8) ^
             (static_cast<uint64_t>(k.kind) << 4) ^ (static_cast<uint64_t>(k.extra) << 20);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Everything made from pictures for drawing, least recently used first out when it outgrows
// its budget of bytes. Textures die with their renderer: dropAll says whether it still lives.
class PictureCache {
public:
    Made* find(const MadeKey& key);
    Made* add(const MadeKey& key, Made made);
    void dropAll(bool rendererAlive);
    // The entry that stays whatever the budget until unpinned (null): a background held back
    // draws from it at the next picture.
    void pin(const MadeKey* key);
    ~PictureCache() { dropAll(false); }

private:
    void release(Made& made, bool rendererAlive);
    static constexpr size_t budget = 24u << 20;
    std::unordered_map<MadeKey, Made, MadeKeyHash> made_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    bool pinned_ = false;
    MadeKey pin_{};
};

// SDL's software renderer: pictures made once in the frame's own format and copied as memory
// or as spans straight onto the frame's pixels where they are at hand (surface gives them, null
// when it cannot at the moment), the rest through the renderer with tint and opacity baked in.
// A clear and a background copied from a sheet are held back until something is drawn that
// does not cover them, or until the frame is finished. In the frame's format that the painter
// blends fades in by its own loop, the whole frame is put off until it is finished: a frame
// that draws what the last one drew under another full-screen fade (the end of a round, where
// nothing moves) is one blend of the picture set aside beneath the last fade.
class Painter {
public:
    Painter(SDL_Renderer* renderer, Uint32 format, int width, int height,
            std::function<SDL_Surface*()> surface, PictureCache& cache);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The frame's format takes pictures as plain memory copies.
    bool copiesMemory() const;
    // The clip rectangle of the draws that follow (within the target, never empty).
    void setClip(const SDL_Rect& clip);
    // Fills the whole target, whatever the clip rectangle.
    void clear(uint32_t rgb);
    void image(const PictureDraw& draw);
    // Covers the clip rectangle with copies of the frame, one with its corner on (x, y).
    void tile(const PictureDraw& draw);
    // A rectangle inside the clip rectangle in the draw colour and opacity (0..255).
    void rect(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
              uint8_t alpha);
    // Carries out what is held back and what the renderer queued: the frame's pixels are then
    // all in the target, to be shown or read.
    void finish();
    // The target holds pixels the painter does not know (another target of the same format).
    void destinationChanged();

private:
    // Nothing drawn since the last clear: every pixel is `colour`, the clear itself perhaps
    // still held back.
    struct Blank {
        bool blank = false;
        bool pending = false;
        uint32_t colour = 0;
    };
    // A background copied from a sheet straight onto the frame, held back like a clear: a
    // picture drawn as runs next leaves out the pixels it covers itself.
    struct HeldSheet {
        MadeKey key;
        int frameHeight;
        int srcX, srcY;
        SDL_Rect area;
    };
    // One draw put off until the frame is finished.
    struct Op {
        enum class Kind : uint8_t { Clear, Image, Tile, Rect } kind;
        SDL_Rect clip;
        PictureDraw draw{};  // an image or a tile
        SDL_Rect area{};     // a rectangle, inside the clip rectangle
        BlendMode blend = BlendMode::Masked;
        uint8_t r = 0, g = 0, b = 0, alpha = 255;
        uint32_t rgb = 0;  // a clear
    };
    static bool same(const Op& a, const Op& b);
    bool putsOff() const { return format_ == SDL_PIXELFORMAT_RGB888; }
    // A translucent rectangle over the whole screen: a fade.
    bool isFade(const Op& op) const;
    // Draws a put-off draw; `before` is the one drawn just before it in the frame, if any.
    void play(const Op& op, const Op* before);
    void clearNow(uint32_t rgb);
    void imageNow(const PictureDraw& d);
    void tileNow(const PictureDraw& d);
    void rectNow(const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g, uint8_t b,
                 uint8_t alpha);
    void useClip(const SDL_Rect& clip);

    void tileThroughRenderer(const PictureDraw& d);
    void settle();
    void settleClear();
    SDL_Surface* directSurface() const;
    const Made* runsOf(const PictureDraw& d, const SDL_PixelFormat& like);
    const Made* copyOf(const PictureDraw& d);
    // The sheet for tiling the frame over a whole clip rectangle with opaque pixels only (its
    // holes filled with the blank colour when drawn on a freshly cleared screen); null where
    // tiling it leaves pixels that blend or show what lies beneath.
    const Made* sheetFor(const PictureDraw& d, MadeKey& key);
    bool tileFromSheet(const PictureDraw& d);
    void copyHeldSheet(SDL_Surface* onto, const Made* over, int x, int y);
    void copyHeldSheetByRenderer();

    SDL_Renderer* renderer_;
    Uint32 format_;
    int width_, height_;
    std::function<SDL_Surface*()> surface_;
    PictureCache& cache_;
    SDL_Rect clip_{};
    Blank blank_;
    std::optional<HeldSheet> held_;
    std::vector<Op> ops_;       // the frame put off so far
    std::vector<Op> lastOps_;   // the last finished frame's, but for its fade
    // The pixels beneath the last frame's fade (rows width_ pixels long), while the frames
    // since drew the same; empty otherwise.
    std::vector<uint32_t> unfaded_;
};

// The way through the renderer: the frame of a texture (made for the draw's way)
// copied with the mode, tint and opacity the way leaves to the renderer.
void renderFrame(SDL_Renderer* renderer, SDL_Texture* texture, const PictureDraw& draw,
                 const FrameRect& frame, int x, int y);
// A texture of the picture for the draw's way (tint and opacity worked in for Baked, white for
// Modulated), from the cache. Null when SDL cannot make it.
SDL_Texture* pictureTexture(SDL_Renderer* renderer, PictureCache& cache, const PictureDraw& draw,
                            Uint32 opaqueFormat);
void renderRect(SDL_Renderer* renderer, const SDL_Rect& area, BlendMode blend, uint8_t r, uint8_t g,
                uint8_t b, uint8_t alpha);

}  // namespace quindle
