// The game's drawing: images, tiling, rectangles and the drawing state (blend mode, opacity,
// tint, clip rectangle) on an SDL renderer. The headless platform gives it a software renderer
// on an in-memory picture, the real one its window's renderer; the pixels come out the same.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/picture.h"
#include "platform/platform.h"

namespace quindle {

struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct DrawState {
    BlendMode blend = BlendMode::Masked;
    float alpha = 1.0f;
    int r = 255, g = 255, b = 255;
    int clearR = 0, clearG = 0, clearB = 0;
    ClipRect viewport;  // as the game gave it
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Draws go to the renderer's current target from now on, whose pixels are in targetFormat.
    // Textures made for an earlier renderer are dropped; pictures stay and are uploaded again
    // when next drawn.
    void attach(SDL_Renderer* renderer, Uint32 targetFormat = SDL_PIXELFORMAT_ARGB8888);
    void detach();
    // After the renderer's target was switched away and back: sets the clip rectangle again.
    void restoreClip();
    // After the renderer's target was switched to another picture of the same format: what it
    // holds is not known to be the clear colour, nor to be the frame before.
    void destinationChanged();
    // The pixels drawn on were lost or remade (the window was resized): the next frame is drawn
    // whole. Drawing straight onto a frame's pixels otherwise keeps what the frame before left
    // where it can.
    void forgetFrame();
    // The pixels a software renderer draws on, where the platform can hand them over (null when
    // it cannot at the moment): pictures whose pixels are all or nothing are then blitted onto
    // them as runs of opaque pixels instead of blended pixel by pixel.
    void setSurfaceSource(std::function<SDL_Surface*()> source);
    // A new screen size; the viewport becomes the whole screen.
    void setSize(int width, int height);

    ImageRef addPicture(Picture picture);
    const Picture* picture(ImageRef image) const;

    void setClearColour(int r, int g, int b);
    void setDrawColour(int r, int g, int b);
    void setDrawAlpha(float opacity);
    void setBlendMode(BlendMode mode);
    void setViewport(int x, int y, int width, int height);
    // Clears the whole back buffer; held back until something is drawn that does not cover
    // the whole screen, or until settle.
    void clear();
    // Carries out the drawing still held back (a clear, a background copy, a frame's drawing
    // put off since its clear): before the frame's pixels are read or shown.
    void settle() const;
    void drawImage(ImageRef image, int x, int y, int frame);
    void tileImage(ImageRef image, int x, int y, int frame);
    void drawRect(int x, int y, int width, int height);

    const DrawState& state() const { return state_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Runs;
    struct Entry {
        Picture picture;
        SDL_Texture* texture = nullptr;        // its own alpha
        SDL_Texture* maskedTexture = nullptr;  // all-or-nothing alpha, only for partialAlpha
        SDL_Texture* copyTexture = nullptr;    // in the target's format, for an opaque picture
        std::vector<uint32_t> copyPixels;      // copyTexture's pixels, for copies straight on
        bool opaque = false;                   // no pixel is even partly transparent
        Runs* lastRuns = nullptr;              // the runs this picture was last drawn with
    };
    // A picture with the tint and opacity already worked into its pixels, for software
    // renderers: SDL's software blits are several times slower with colour or alpha
    // modulation than without, and the game draws the same picture in the same state many
    // times (tiles, bags). Least recently used variants make room for new ones.
    struct Variant {
        ImageRef image;
        uint64_t key;
        SDL_Texture* texture;
        uint64_t lastUse;
    };
    // A frame's rows repeated across the screen and one frame more, with the tint worked in
    // and, for a tile with holes drawn on a freshly cleared screen, the clear colour in the
    // holes.
    struct Sheet {
        ImageRef image;
        int frame;
        uint64_t key;
        int width, height;
        SDL_Texture* texture;
        uint64_t lastUse;
        std::vector<uint32_t> pixels;  // in the target's format, for copies straight onto it
    };
    // One frame of a picture, tinted, as runs (a frame of its own: a blit out of a wide strip
    // would walk the runs of every row across the whole strip).
    struct Runs {
        SDL_Surface* surface;
        uint64_t lastUse;
        std::vector<std::vector<std::pair<int, int>>> opaque;  // each row's opaque spans
        int frame;
        uint64_t tint;
        // In the frame's format at the opaque spans, for copies straight onto it; empty where
        // the frame's format takes SDL's blit.
        std::vector<uint32_t> pixels;
        int64_t opaquePixels;
    };
    // A background copy straight onto the target's pixels, held back like a clear: a picture
    // drawn as runs next leaves out the pixels it covers itself.
    struct HeldSheet {
        const uint32_t* pixels;
        SDL_Texture* texture;
        int sheetWidth, frameHeight;
        int srcX, srcY;
        SDL_Rect area;
    };
    using RunsKey = std::tuple<ImageRef, int, uint64_t>;  // image, frame, tint
    Entry* entry(ImageRef image);
    // A frame's drawing is put off until its pixels are needed (settle): then the part of the
    // frame before that this one draws the same can be kept as it stands in the pixels.
    struct Op {
        enum class Kind : uint8_t { Image, Tile, Rect };
        Kind kind;
        ImageRef image;
        int frame, x, y, w, h;
        BlendMode blend;
        float alpha;
        int r, g, b;
        ClipRect viewport;
        SDL_Rect area;  // the pixels it may touch, inside the clip rectangle
        bool sameAs(const Op& o) const;
    };
    void drawImageNow(ImageRef image, int x, int y, int frame);
    void tileImageNow(ImageRef image, int x, int y, int frame);
    void drawRectNow(int x, int y, int width, int height);
    void record(Op::Kind kind, ImageRef image, int frame, int x, int y, int w, int h);
    void playRecorded();
    void play(const Op& op);
    bool findDamage();
    struct SpanDraw {
        enum Kind { Nothing, Block, Spans, Other } kind;
        const Runs* runs;  // for Spans, while the frame is worked out
    };
    SpanDraw spanDrawOf(const Op& op);
    std::vector<SpanDraw> opDraws_;              // this frame's draws
    std::vector<SpanDraw::Kind> lastDrawKinds_;  // the frame before's
    bool showsBare(const SDL_Rect& area) const;
    bool touches(const std::vector<uint64_t>& rows, const SDL_Rect& area) const;
    void addArea(std::vector<uint64_t>& rows, const SDL_Rect& area) const;
    uint64_t blockBits(int64_t x0, int64_t x1) const;
    bool drawRuns(ImageRef image, Entry& e, int frame, int x, int y, bool& base);
    // Drawing on the frame inside the clip rectangle, after its first picture.
    void noteDrawnOver(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    bool tileFromSheet(ImageRef image, Entry& e, int frame, int x, int y);
    bool plainCopies() const;
    SDL_Surface* directSurface() const;
    void settleClear() const;
    void copyHeldSheet(SDL_Surface* onto, const Runs* over, int x, int y) const;
    void copyHeldSheetBare(SDL_Surface* onto) const;
    SDL_Texture* textureFor(ImageRef image, Entry& e, bool& baked);
    SDL_Texture* variantFor(ImageRef image, Entry& e, uint8_t alpha);
    uint8_t drawAlpha8() const;
    void copyFrame(SDL_Texture* texture, bool baked, bool opaque, const FrameRect& frame, int x,
                   int y);
    // Whether drawing the picture now, in the current mode and opacity, hides what is beneath.
    bool coversAll(const Entry& e) const;
    void dropTextures();

    int width_, height_;
    SDL_Renderer* renderer_ = nullptr;
    DrawState state_;
    SDL_Rect clip_{};  // the viewport within the screen
    bool clipEmpty_ = false;
    bool software_ = false;
    Uint32 targetFormat_ = SDL_PIXELFORMAT_ARGB8888;
    // Nothing drawn since the last clear: every pixel is blankColour_.
    bool blank_ = false;
    uint32_t blankColour_ = 0;
    mutable bool clearPending_ = false;
    mutable bool sheetHeld_ = false;
    HeldSheet held_{};
    // The first picture with holes over a frame's background (the play field) where frames are
    // drawn straight onto the same pixels: the next frame that starts with it in the same place
    // puts back only what was drawn over it (a row's bits: blocks of 1 << blockShift_ columns).
    struct KeptBase {
        const void* pixels = nullptr;
        ImageRef image = 0;
        int frame = 0;
        uint64_t tint = 0;
        int x = 0, y = 0;
        int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
        bool operator==(const KeptBase&) const = default;
    };
    enum class FrameStage { Unknown, Cleared, BaseDrawn };
    FrameStage stage_ = FrameStage::Unknown;
    KeptBase base_{}, lastBase_{};
    bool lastBaseKept_ = false;
    std::vector<uint64_t> drawnOver_, lastDrawnOver_;
    int blockShift_ = 4;
    bool baseKeptNow_ = false;  // this frame's first picture was kept from the frame before
    // The frame being put off, and the one drawn last (valid: its pixels are what the frame's
    // pixels hold). The damage is what this frame must draw again: the background's gaps in
    // the first picture and every place where the two frames' drawing differs.
    std::vector<Op> ops_, lastOps_;
    bool recording_ = false, lastOpsValid_ = false;
    std::vector<uint64_t> damage_, baseGaps_;
    KeptBase gapsOf_{};
    // Rows of pixel bits, maskWords_ words a row: where the background shows through the first
    // picture, and where later draws copy opaque pixels over it (kept for the next frame while
    // coverKept_).
    int maskWords_ = 10;
    std::vector<uint64_t> gapPixels_, coverPixels_;
    bool coverKept_ = false;
    std::vector<int> changedRows_;  // rows whose draws changed since the frame before
    mutable std::vector<uint64_t> sheetRow_;
    bool sheetBareOnly_ = false;  // the first picture's background: only where findDamage says
    const uint64_t* activeMask_ = nullptr;  // drawing after the first picture: only here
    const uint64_t* baseMask_ = nullptr;    // the first picture: only here
    bool lastBaseCovers_ = false;           // the last first picture hid at least half the screen
    std::vector<char> opSettled_;
    std::vector<std::unique_ptr<Entry>> images_;
    std::vector<Variant> variants_;
    std::vector<Sheet> sheets_;
    std::map<RunsKey, Runs> runs_;
    std::function<SDL_Surface*()> surfaceSource_;
    uint64_t useClock_ = 0;
};

}  // namespace quindle
