// Which pixels of a frame must be drawn again when the frame before it still stands in the
// pixels: the two frames' draws are matched, what changed is found, and what unchanged opaque
// draws above a change hide is taken away again. Plain values in and out, no drawing: the
// painter that draws the frame gives its draws and draws the plan.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quindle {

struct PlanRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PlanRect&) const = default;
};

// Each row's spans [start, end) of a picture, from its top row.
using RowSpans = std::vector<std::vector<std::pair<int, int>>>;

// What a draw leaves of what lies beneath it.
enum class Hides : uint8_t {
    Nothing,  // it blends, or is not known to hide anything
    Spans,    // its spans are opaque, the rest of its area is left as it was
    All,      // every pixel of its area
};

// One draw of a frame, as far as the plan needs to know it.
struct PlannedDraw {
    // Everything that decides the pixels it puts down: two draws with equal words put down the
    // same pixels wherever they are drawn over the same pixels.
    std::array<uint64_t, 6> what{};
    PlanRect area;  // every pixel it may touch, on the screen and inside its clip
    // When set: it touches only these, their top row at y and their columns from x, inside area.
    const RowSpans* spans = nullptr;
    // With spans, optionally: the same pixels as rows of bits, bitWords words a row, bit
    // (x & 63) of word (x >> 6) for the column x from the draw's x.
    const uint64_t* bits = nullptr;
    int bitWords = 0;
    int x = 0, y = 0;
    Hides hides = Hides::Nothing;  // Spans needs spans
    // It can be drawn again only inside a rectangle (it goes through a renderer's clip).
    bool clipsToRectangle = false;
};

// A set of pixels as rows of bits: bit (x & 63) of word (x >> 6) of a row is column x.
class PixelRegion {
public:
    PixelRegion() = default;
    PixelRegion(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const;
    int64_t count() const;
    void fill();
    // True when a pixel was added.
    bool add(const PlanRect& rect);
    // Every pixel `other` does not hold.
    void addOutside(const PixelRegion& other);
    // The pixels a draw hides, as PlannedDraw::hides says.
    void addHidden(const PlannedDraw& draw);
    // The pixels of a draw it may touch (its spans where it has them, else its area) that
    // `hidden` does not hold.
    void addTouchedOutside(const PlannedDraw& draw, const PixelRegion& hidden);
    // The smallest rectangle around this region's pixels inside `within` (empty when none).
    PlanRect boundsWithin(const PlanRect& within) const;
    const uint64_t* row(int y) const { return bits_.data() + static_cast<size_t>(y) * words_; }
    // Whether any pixel of row y in [x0, x1) is in the region.
    bool anyIn(int y, int x0, int x1) const;
    // Whether any pixel of row y a draw may touch is in the region.
    bool meets(const PlannedDraw& draw, int y) const;
    // Whether any pixel of the rectangle may be in the region, by a summary of bands of rows
    // (false: none is; true: some may be). The summary is made by summarize and holds until
    // the region next changes.
    bool mayMeet(const PlanRect& rect) const;
    void summarize();
    // Calls f(x0, x1) for each run of pixels of row y inside [from, to), left to right.
    template <class F>
    void forEachRun(int y, int from, int to, F&& f) const;
    bool operator==(const PixelRegion& o) const {
        return width_ == o.width_ && height_ == o.height_ && bits_ == o.bits_;
    }

private:
    // Calls f(row, x0, x1) for each stretch of a draw's pixels the way `spans` or `area` give
    // them (spans clipped to the area and the region).
    template <class F>
    void forEachStretch(const PlannedDraw& draw, bool spansOnly, F&& f) const;
    // Calls f(row, word, bits) for each word of a row holding pixels of a draw given by its
    // bits, clipped to its area and the region.
    template <class F>
    void forEachBitWord(const PlannedDraw& draw, F&& f) const;
    void addStretch(int y, int x0, int x1);
    uint64_t lastWordMask() const;
    uint64_t* rowBits(int y) { return bits_.data() + static_cast<size_t>(y) * words_; }
    static constexpr int bandShift = 3;  // bands of 8 rows
    int width_ = 0, height_ = 0;
    size_t words_ = 0;
    std::vector<uint64_t> bits_;
    std::vector<uint64_t> bands_;  // each band's rows' words or-ed together
};

struct RedrawPlan {
    // Draw the frame whole: the frame before is not known to stand, or everything changed.
    bool whole = true;
    // Otherwise: the pixels to draw again, where every draw of the frame is drawn again
    // clipped to them, in order; the rest of the pixels stand as they are.
    PixelRegion region;
    // For each draw of the frame that clipsToRectangle: the rectangle it is drawn again in
    // (inside the region; empty: not at all). Empty rectangles for the others.
    std::vector<PlanRect> rectangles;
};

// A draw of the frame before and the draw of this frame it is the same as.
struct MatchedDraw {
    size_t before, now;
};

// The longest run of draws both frames make in the same order, found by what they are, not by
// where they stand in the list (a draw added or left out moves the rest along). Nothing when
// the two frames differ in too many draws for a plan to pay.
std::optional<std::vector<MatchedDraw>> matchDraws(const std::vector<PlannedDraw>& before,
                                                   const std::vector<PlannedDraw>& now);

// What plans leave for the next ones: the pixels that the draws above the topmost change hid,
// with those draws. A drifting background under an unchanged screen changes at the bottom of
// every frame; the next frame finds the same draws above it and need not work them out again.
// A few are kept, for changes higher up that come and go (a held bag's blink).
struct PlanMemory {
    struct Draw {
        std::array<uint64_t, 6> what;
        PlanRect area;
        Hides hides;
        int x, y;
        bool spans, bits;
        bool operator==(const Draw&) const = default;
    };
    struct Kept {
        std::vector<Draw> above;
        PixelRegion hidden;
        uint64_t lastUsed = 0;
    };
    static constexpr size_t most = 4;
    std::vector<Kept> kept;
    uint64_t uses = 0;
};

// The pixels that may differ: every pixel a draw that is not matched touches (of the frame
// before: where it stood; of this one: where it stands), unless a matched draw above it hides
// that pixel; and every pixel no matched draw hides, whose colour depends on what lay there.
// With memory, what the draws above the topmost change hide is taken from it when they are
// the same draws, and left in it for the next frame.
PixelRegion findChanged(const std::vector<PlannedDraw>& before, const std::vector<PlannedDraw>& now,
                        const std::vector<MatchedDraw>& matched, int width, int height,
                        PlanMemory* memory = nullptr);

// Whether a draw of this frame left unmatched is sure to leave more than three quarters of the
// pixels changed, counted by areas alone (no pixel is looked at).
bool surelyMostlyChanged(const std::vector<PlannedDraw>& now,
                         const std::vector<MatchedDraw>& matched, int width, int height);

// Grows the region until each draw that can only be drawn again inside a rectangle has one:
// the rectangle around the region's pixels in its area lies wholly inside the region. Returns
// those rectangles, one a draw (empty for the others).
std::vector<PlanRect> widenForRectangles(PixelRegion& region, const std::vector<PlannedDraw>& now);

// The plan for a frame whose draws are `now`, when the pixels hold the frame whose draws were
// `before` (of those only `what` and `area` are read) if beforeStands, else anything. A frame
// that changed in more than three quarters of its pixels is drawn whole: drawing every draw
// again clipped to nearly all of the screen costs more than drawing it whole.
RedrawPlan planRedraw(const std::vector<PlannedDraw>& before, const std::vector<PlannedDraw>& now,
                      bool beforeStands, int width, int height, PlanMemory* memory = nullptr);

template <class F>
void PixelRegion::forEachRun(int y, int from, int to, F&& f) const {
    from = from < 0 ? 0 : from;
    to = to > width_ ? width_ : to;
    if (y < 0 || y >= height_ || from >= to) return;
    const uint64_t* bits = row(y);
    int x = from;
    while (x < to) {
        // The next set bit at or after x.
        size_t w = static_cast<size_t>(x >> 6);
        uint64_t word = bits[w] & (~0ull << (x & 63));
        while (word == 0) {
            if (static_cast<int>((w + 1) * 64) >= to) return;
            word = bits[++w];
        }
        const int start = static_cast<int>(w * 64) + std::countr_zero(word);
        if (start >= to) return;
        // The next clear bit after start.
        word = ~bits[w] & (~0ull << (start & 63));
        while (word == 0 && static_cast<int>((w + 1) * 64) < to) word = ~bits[++w];
        int end = word == 0 ? to : static_cast<int>(w * 64) + std::countr_zero(word);
        if (end > to) end = to;
        f(start, end);
        x = end;
    }
}

}  // namespace quindle
