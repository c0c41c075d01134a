// The plan of what a frame draws again over the frame before it: matching, what changed, what
// stays hidden, and rectangles for draws that clip only to rectangles.
#include "platform/redraw_plan.h"

#include <algorithm>
#include <bit>

namespace quindle {

namespace {

// The bits of columns [x0, x1) within word w (x0 < x1).
uint64_t wordMask(size_t w, int x0, int x1) {
    // Works in columns relative to the word's first one. wordMask(1, 60, 70) has base 64, so lo is
    // 0 and hi is 6, giving 0x3F: columns 64 to 69.
    const int base = static_cast<int>(w * 64);
    const int lo = std::max(x0 - base, 0), hi = std::min(x1 - base, 64);
    if (hi <= lo) return 0;
    // Shifting a 64-bit value by 64 is undefined, so a range that reaches the end of the word
    // takes the full mask instead.
    const uint64_t upTo = hi == 64 ? ~0ull : (1ull << hi) - 1;
    return upTo & (~0ull << lo);
}

// Calls f(word, mask) for each word of a row that columns [x0, x1) reach (0 <= x0 < x1).
template <class F>
inline void forEachWord(int x0, int x1, F&& f) {
    // The last word is found from x1 - 1, so a range ending exactly at a word's edge does not
    // reach into the next word, which may lie past the row.
    const size_t w0 = static_cast<size_t>(x0 >> 6), w1 = static_cast<size_t>((x1 - 1) >> 6);
    // For columns 60 to 129 (x1 = 130), first keeps bits 60 to 63 of word 0, word 1 goes out
    // whole, and last keeps the low two bits of word 2.
    const uint64_t first = ~0ull << (x0 & 63), last = ~0ull >> (63 - ((x1 - 1) & 63));
    if (w0 == w1) return f(w0, first & last);
    f(w0, first);
    for (size_t w = w0 + 1; w < w1; ++w) f(w, ~0ull);
    f(w1, last);
}

// 64 bits of a row of `words` words from bit `from` on (those outside the row are 0).
inline uint64_t bitsFrom(const uint64_t* row, int words, int from) {
    // A negative `from` works too, as the shift rounds down: -5 gives w = -1 and b = 59, so lo is
    // 0 and the result is row[0] << 5, with the row's column 0 at bit 5.
    const int w = from >> 6, b = from & 63;
    const uint64_t lo = w >= 0 && w < words ? row[w] : 0;
    // An aligned start needs one word only, and going on would shift hi by 64, which is undefined.
    if (b == 0) return lo;
    const uint64_t hi = w + 1 >= 0 && w + 1 < words ? row[w + 1] : 0;
    return (lo >> b) | (hi << (64 - b));
}

PlanRect intersect(const PlanRect& a, const PlanRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// The members are initialised in the order the class declares them, so words_ can build on width_
// and bits_ on both words_ and height_. A negative size becomes 0 and gives a region without
// pixels.
PixelRegion::PixelRegion(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      words_(static_cast<size_t>((width_ + 63) / 64)),
      bits_(words_ * static_cast<size_t>(height_), 0) {}

bool PixelRegion::contains(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (row(y)[x >> 6] >> (x & 63)) & 1u;
}

// The columns of a row's last word that exist. Bits past the width must stay 0, because count and
// operator== read whole words. A width of 100 leaves 36 bits in the second word; a width of 640
// fills ten words exactly.
uint64_t PixelRegion::lastWordMask() const {
    const int rest = width_ & 63;
    return rest == 0 ? ~0ull : (1ull << rest) - 1;
}

int64_t PixelRegion::count() const {
    int64_t n = 0;
    for (uint64_t v : bits_) {
        // The bits of each byte added up, then the bytes.
        v -= (v >> 1) & 0x5555555555555555ull;
        // Two-bit sums become four-bit sums here, and byte sums on the next line.
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        // The multiplication adds the eight byte sums up in the top byte, which the shift brings
        // down. The largest sum, 64, fits in that byte.
        n += static_cast<int64_t>((v * 0x0101010101010101ull) >> 56);
    }
    return n;
}

void PixelRegion::fill() {
    // Drops the summary, which would be stale after a change. Until summarize runs again, mayMeet
    // answers true for rectangles that reach the region.
    bands_.clear();
    // Without words, words_ - 1 below would wrap round to a huge index.
    if (words_ == 0) return;
    const uint64_t last = lastWordMask();
    for (int y = 0; y < height_; ++y) {
        uint64_t* bits = rowBits(y);
        for (size_t w = 0; w + 1 < words_; ++w) bits[w] = ~0ull;
        bits[words_ - 1] = last;
    }
}

// Neither clips nor drops the summary: the caller must pass a nonempty stretch inside the region
// and clear bands_ itself, as addHidden does.
void PixelRegion::addStretch(int y, int x0, int x1) {
    uint64_t* bits = rowBits(y);
    forEachWord(x0, x1, [bits](size_t w, uint64_t m) { bits[w] |= m; });
}

bool PixelRegion::anyIn(int y, int x0, int x1) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    // Besides guarding the row access, this keeps an empty range away from forEachWord, whose
    // masks are right only for x0 < x1.
    if (y < 0 || y >= height_ || x1 <= x0) return false;
    const uint64_t* bits = row(y);
    uint64_t any = 0;
    forEachWord(x0, x1, [&](size_t w, uint64_t m) { any |= bits[w] & m; });
    return any != 0;
}

bool PixelRegion::add(const PlanRect& rect) {
    bands_.clear();
    const PlanRect r = intersect(rect, {0, 0, width_, height_});
    if (r.empty()) return false;
    uint64_t grew = 0;
    const size_t w0 = static_cast<size_t>(r.x >> 6), w1 = static_cast<size_t>((r.x + r.w - 1) >> 6);
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint64_t* bits = rowBits(y);
        for (size_t w = w0; w <= w1; ++w) {
            const uint64_t m = wordMask(w, r.x, r.x + r.w);
            // Collects bits that were still clear before the next line sets them. The result tells
            // widenForRectangles whether another pass is needed.
            grew |= m & ~bits[w];
            bits[w] |= m;
        }
    }
    return grew != 0;
}

void PixelRegion::addOutside(const PixelRegion& other) {
    bands_.clear();
    // Rows are combined word by word, so a region with another number of words a row is ignored.
    if (words_ == 0 || other.words_ != words_) return;
    const uint64_t last = lastWordMask();
    for (int y = 0; y < height_ && y < other.height_; ++y) {
        uint64_t* bits = rowBits(y);
        const uint64_t* theirs = other.row(y);
        for (size_t w = 0; w + 1 < words_; ++w) bits[w] |= ~theirs[w];
        // The complement also sets the bits past the width, so the last word is masked to keep
        // them 0.
        bits[words_ - 1] |= ~theirs[words_ - 1] & last;
    }
}

template <class F>
void PixelRegion::forEachStretch(const PlannedDraw& d, bool spansOnly, F&& f) const {
    // Inside the region, so every stretch is a run of whole columns of a row of it.
    const int ax0 = std::max(d.area.x, 0), ay0 = std::max(d.area.y, 0);
    const int ax1 = std::min(d.area.x + d.area.w, width_);
    const int ay1 = std::min(d.area.y + d.area.h, height_);
    if (ax1 <= ax0 || ay1 <= ay0) return;
    // With spansOnly false, or for a draw without spans, the whole clipped area is reported
    // instead, one stretch a row.
    if (spansOnly && d.spans) {
        const int rows = static_cast<int>(d.spans->size());
        // Row 0 of the spans lies at d.y on the screen, so the rows are limited both to those the
        // spans have and to the clipped area.
        const int top = std::max(d.y, ay0), bottom = std::min(d.y + rows, ay1);
        for (int y = top; y < bottom; ++y) {
            for (const auto& [s0, s1] : (*d.spans)[static_cast<size_t>(y - d.y)]) {
                const int x0 = std::max(d.x + s0, ax0), x1 = std::min(d.x + s1, ax1);
                if (x1 > x0) f(y, x0, x1);
            }
        }
        return;
    }
    for (int y = ay0; y < ay1; ++y) f(y, ax0, ax1);
}

template <class F>
void PixelRegion::forEachBitWord(const PlannedDraw& d, F&& f) const {
    const int ax0 = std::max(d.area.x, 0), ay0 = std::max(d.area.y, 0);
    const int ax1 = std::min(d.area.x + d.area.w, width_);
    const int ay1 = std::min(d.area.y + d.area.h, height_);
    if (ax1 <= ax0 || ay1 <= ay0) return;
    // The number of bit rows is taken from the spans, so d.spans must be set as well as d.bits;
    // both callers check this.
    const int rows = static_cast<int>(d.spans->size());
    const int top = std::max(d.y, ay0), bottom = std::min(d.y + rows, ay1);
    const size_t t0 = static_cast<size_t>(ax0 >> 6), t1 = static_cast<size_t>((ax1 - 1) >> 6);
    for (int y = top; y < bottom; ++y) {
        const uint64_t* from =
            d.bits + static_cast<size_t>(y - d.y) * static_cast<size_t>(d.bitWords);
        for (size_t t = t0; t <= t1; ++t) {
            // Turns the screen word's first column into a column of the draw. With d.x = 10 and t
            // = 0 it reads from bit -10, which puts the draw's column 0 at bit 10, its place on
            // the screen. The mask then clips to the area.
            const uint64_t m =
                bitsFrom(from, d.bitWords, static_cast<int>(t * 64) - d.x) & wordMask(t, ax0, ax1);
            if (m) f(y, t, m);
        }
    }
}

bool PixelRegion::meets(const PlannedDraw& d, int y) const {
    if (!d.spans) return anyIn(y, d.area.x, d.area.x + d.area.w);
    // The row must lie in the spans, in the area and in the region before either the bits or the
    // spans are indexed with it.
    if (y < d.y || y >= d.y + static_cast<int>(d.spans->size()) || y < d.area.y ||
        y >= d.area.y + d.area.h || y < 0 || y >= height_)
        return false;
    const int ax0 = std::max(d.area.x, 0), ax1 = std::min(d.area.x + d.area.w, width_);
    if (ax1 <= ax0) return false;
    const uint64_t* bits = row(y);
    if (d.bits) {
        const uint64_t* from =
            d.bits + static_cast<size_t>(y - d.y) * static_cast<size_t>(d.bitWords);
        uint64_t any = 0;
        for (size_t t = static_cast<size_t>(ax0 >> 6); t <= static_cast<size_t>((ax1 - 1) >> 6);
             ++t)
            any |= bits[t] & bitsFrom(from, d.bitWords, static_cast<int>(t * 64) - d.x) &
                   wordMask(t, ax0, ax1);
        return any != 0;
    }
    // Without bits the spans are tested one at a time, clipped to the area. anyIn returns false
    // for a span that the clipping leaves empty.
    for (const auto& [s0, s1] : (*d.spans)[static_cast<size_t>(y - d.y)])
        if (anyIn(y, std::max(d.x + s0, ax0), std::min(d.x + s1, ax1))) return true;
    return false;
}

void PixelRegion::addHidden(const PlannedDraw& d) {
    bands_.clear();
    // A draw marked Hides::Spans that has no spans counts as hiding nothing. Falling through would
    // mark its whole area as hidden and lose changes beneath it.
    if (d.hides == Hides::Nothing || (d.hides == Hides::Spans && !d.spans)) return;
    if (d.hides == Hides::Spans && d.bits) {
        forEachBitWord(d, [&](int y, size_t t, uint64_t m) { rowBits(y)[t] |= m; });
        return;
    }
    forEachStretch(d, d.hides == Hides::Spans,
                   [&](int y, int x0, int x1) { addStretch(y, x0, x1); });
}

// `hidden` is read with this region's own row and word numbers, so it must have the same size.
// findChanged creates the two together.
void PixelRegion::addTouchedOutside(const PlannedDraw& d, const PixelRegion& hidden) {
    bands_.clear();
    if (d.spans && d.bits) {
        forEachBitWord(
            d, [&](int y, size_t t, uint64_t m) { rowBits(y)[t] |= m & ~hidden.row(y)[t]; });
        return;
    }
    forEachStretch(d, true, [&](int y, int x0, int x1) {
        uint64_t* bits = rowBits(y);
        const uint64_t* keep = hidden.row(y);
        forEachWord(x0, x1, [&](size_t w, uint64_t m) { bits[w] |= m & ~keep[w]; });
    });
}

void PixelRegion::summarize() {
    // Rounds up so that a last, partial band is counted: 480 rows make 60 bands, and 481 make 61.
    const size_t bands = static_cast<size_t>((height_ + (1 << bandShift) - 1) >> bandShift);
    // Starts from zeros, since the rows are only or-ed in and an older summary would otherwise
    // leave its bits behind.
    bands_.assign(bands * words_, 0);
    for (int y = 0; y < height_; ++y) {
        uint64_t* band = bands_.data() + static_cast<size_t>(y >> bandShift) * words_;
        const uint64_t* bits = row(y);
        for (size_t w = 0; w < words_; ++w) band[w] |= bits[w];
    }
}

bool PixelRegion::mayMeet(const PlanRect& rect) const {
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.w, width_);
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.h, height_);
    if (x1 <= x0 || y1 <= y0) return false;
    // With no summary nothing can be ruled out, so the answer is the cautious one.
    if (bands_.empty()) return true;
    uint64_t any = 0;
    // A band answers for its eight rows together: a pixel at column 5 of row 0 also makes a
    // rectangle that covers only column 5 of row 7 answer true.
    for (int band = y0 >> bandShift; band <= (y1 - 1) >> bandShift; ++band) {
        const uint64_t* bits = bands_.data() + static_cast<size_t>(band) * words_;
        forEachWord(x0, x1, [&](size_t w, uint64_t m) { any |= bits[w] & m; });
    }
    return any != 0;
}

PlanRect PixelRegion::boundsWithin(const PlanRect& within) const {
    const PlanRect r = intersect(within, {0, 0, width_, height_});
    if (r.empty()) return {};
    // left and right start at the opposite edges, so the first pixel found replaces both. top
    // stays -1 until a row holds a pixel.
    int left = r.x + r.w, right = r.x, top = -1, bottom = -1;
    const size_t w0 = static_cast<size_t>(r.x >> 6), w1 = static_cast<size_t>((r.x + r.w - 1) >> 6);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint64_t* bits = row(y);
        bool any = false;
        for (size_t w = w0; w <= w1; ++w) {
            const uint64_t m = bits[w] & wordMask(w, r.x, r.x + r.w);
            if (!m) continue;
            any = true;
            left = std::min(left, static_cast<int>(w * 64) + std::countr_zero(m));
            // Gives the column after the highest set bit, as right is exclusive. For m = 0b1100 in
            // word 0, left becomes 2 and right 64 - 60 = 4.
            right = std::max(right, static_cast<int>(w * 64) + 64 - std::countl_zero(m));
        }
        if (!any) continue;
        if (top < 0) top = y;
        bottom = y + 1;
    }
    if (top < 0) return {};
    return {left, top, right - left, bottom - top};
}

std::optional<std::vector<MatchedDraw>> matchDraws(const std::vector<PlannedDraw>& before,
                                                   const std::vector<PlannedDraw>& now) {
    // Myers' shortest edit script: for d = 0, 1, ... edits, the furthest reach on every diagonal
    // k = x - y (x draws of the frame before, y of this one), kept for each d to walk back.
    const int n = static_cast<int>(before.size()), m = static_cast<int>(now.size());
    const int most = std::min(n + m, 256);  // more edits than this: a whole frame pays
    const auto same = [&](int x, int y) {
        return before[static_cast<size_t>(x)].what == now[static_cast<size_t>(y)].what;
    };
    // Shifts diagonals from -most..most to indices from 1 up. The two spare slots at each side of
    // the range let at - 1 and at + 1 be read without bounds checks.
    const int offset = most + 1;
    std::vector<int> reach(static_cast<size_t>(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        // Saved before round d changes it, so trace[d] holds the reaches after d - 1 edits, which
        // the walk back needs.
        trace.push_back(reach);
        // Round d uses only diagonals of d's own parity. The neighbours it reads belong to the
        // round before and are not overwritten while it runs.
        for (int k = -d; k <= d; k += 2) {
            const size_t at = static_cast<size_t>(k + offset);
            // Coming from diagonal k + 1 keeps x and takes in a new draw of this frame; coming
            // from k - 1 moves x past a draw left out. The neighbour that reaches further wins.
            int x = (k == -d || (k != d && reach[at - 1] < reach[at + 1])) ? reach[at + 1]
                                                                           : reach[at - 1] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            reach[at] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return std::nullopt;
    std::vector<MatchedDraw> matched;
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& v = trace[static_cast<size_t>(d)];
        const int k = x - y;
        const size_t at = static_cast<size_t>(k + offset);
        // Must make the same choice as the search above, from the same saved reaches, or the walk
        // would leave the path that was found.
        const int prevK = (k == -d || (k != d && v[at - 1] < v[at + 1])) ? k + 1 : k - 1;
        const int prevX = v[static_cast<size_t>(prevK + offset)], prevY = prevX - prevK;
        // Steps back over the equal draws that followed the edit. For A B C before and A C now, it
        // goes from (3, 2) to (2, 1), matching C, then continues from (1, 1), before B was left
        // out.
        while (x > prevX && y > prevY) {
            --x, --y;
            matched.push_back({static_cast<size_t>(x), static_cast<size_t>(y)});
        }
        x = prevX;
        y = prevY;
    }
    // What remains is the run of equal draws at the start, found with no edits.
    while (x > 0 && y > 0) {
        --x, --y;
        matched.push_back({static_cast<size_t>(x), static_cast<size_t>(y)});
    }
    // The pairs were collected from the end; findChanged and surelyMostlyChanged need them in
    // drawing order.
    std::reverse(matched.begin(), matched.end());
    return matched;
}

PixelRegion findChanged(const std::vector<PlannedDraw>& before, const std::vector<PlannedDraw>& now,
                        const std::vector<MatchedDraw>& matched, int width, int height,
                        PlanMemory* memory) {
    PixelRegion changed(width, height), hidden(width, height);
    // The gaps between matched draws, the draws left unmatched in each (gap k lies beneath
    // matched[k]; the last is above every matched draw).
    const auto nowFrom = [&](size_t gap) { return gap == 0 ? 0 : matched[gap - 1].now + 1; };
    const auto nowTo = [&](size_t gap) {
        return gap == matched.size() ? now.size() : matched[gap].now;
    };
    const auto beforeFrom = [&](size_t gap) { return gap == 0 ? 0 : matched[gap - 1].before + 1; };
    const auto beforeTo = [&](size_t gap) {
        return gap == matched.size() ? before.size() : matched[gap].before;
    };
    // The topmost gap with a change; above it every draw is matched and only hides.
    size_t top = matched.size();
    while (top > 0 && nowFrom(top) == nowTo(top) && beforeFrom(top) == beforeTo(top)) --top;
    // There is one gap more than there are matched draws, and the loop lowers this number before
    // using it, so it starts at the gap above the last match.
    size_t gap = matched.size() + 1;
    if (memory) {
        std::vector<PlanMemory::Draw> above;
        for (size_t i = nowTo(top); i < now.size(); ++i) {
            const PlannedDraw& d = now[i];
            // Only whether spans and bits are set is remembered, so no pointer into a past frame
            // is kept. Reuse therefore relies on draws with equal remembered values having equal
            // spans.
            above.push_back(
                {d.what, d.area, d.hides, d.x, d.y, d.spans != nullptr, d.bits != nullptr});
        }
        PlanMemory::Kept* found = nullptr;
        for (PlanMemory::Kept& k : memory->kept)
            if (k.above == above && k.hidden.width() == width && k.hidden.height() == height)
                found = &k;
        if (found) {
            hidden = found->hidden;
            // `uses` counts up as a clock, so the entry with the smallest lastUsed is the one
            // unused the longest.
            found->lastUsed = ++memory->uses;
        } else if (!above.empty()) {
            for (size_t k = matched.size(); k > top; --k) hidden.addHidden(now[matched[k - 1].now]);
            // A fresh entry has lastUsed 0, below that of entries in use, so the search below
            // picks it. Once there are four, the one unused longest is overwritten.
            if (memory->kept.size() < PlanMemory::most) memory->kept.emplace_back();
            PlanMemory::Kept& into = *std::min_element(
                memory->kept.begin(), memory->kept.end(),
                [](const auto& a, const auto& b) { return a.lastUsed < b.lastUsed; });
            into = {std::move(above), hidden, ++memory->uses};
        }
        // The gaps above the topmost change are done: they only hide.
        if (!above.empty()) gap = top + 1;
    }
    // From the top down: the draws left unmatched between two matched ones, then the matched
    // draw beneath them, whose hidden pixels no change beneath it can reach.
    for (; gap-- > 0;) {
        for (size_t i = nowFrom(gap); i < nowTo(gap); ++i)
            changed.addTouchedOutside(now[i], hidden);
        for (size_t i = beforeFrom(gap); i < beforeTo(gap); ++i) {
            // A copy, because the earlier frame's spans may no longer be read: only `what` and
            // `area` of those draws count.
            PlannedDraw gone = before[i];
            gone.spans = nullptr;  // where it stood: its area
            changed.addTouchedOutside(gone, hidden);
        }
        // Added only after the gap above it is done. Sooner, this draw would hide changes that lie
        // on top of it.
        if (gap > 0) hidden.addHidden(now[matched[gap - 1].now]);
    }
    // Where no matched draw hides what is beneath, the result depends on the old pixels, so such
    // pixels are drawn again even if no draw changed.
    changed.addOutside(hidden);
    return changed;
}

std::vector<PlanRect> widenForRectangles(PixelRegion& region, const std::vector<PlannedDraw>& now) {
    std::vector<PlanRect> rectangles(now.size());
    // Each rectangle added may reach into another such draw's area: again until none grows.
    for (int pass = 0; pass < 8; ++pass) {
        bool grew = false;
        // A draw whose area holds no changed pixel gets an empty rectangle, and adding that
        // changes nothing. Changed pixels at (10, 10) and (20, 30) give the rectangle from (10,
        // 10), 11 wide and 21 high.
        for (const PlannedDraw& d : now)
            if (d.clipsToRectangle) grew |= region.add(region.boundsWithin(d.area));
        if (!grew) {
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i].clipsToRectangle) rectangles[i] = region.boundsWithin(now[i].area);
            return rectangles;
        }
    }
    // Still growing after eight passes: the whole region is taken, and each such draw gets its
    // full area as rectangle.
    region.fill();
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].clipsToRectangle) rectangles[i] = now[i].area;
    return rectangles;
}

bool surelyMostlyChanged(const std::vector<PlannedDraw>& now,
                         const std::vector<MatchedDraw>& matched, int width, int height) {
    // From the top down: the pixels a draw left unmatched touches, less at most all the area
    // of the matched draws above it that hide anything.
    const int64_t screen = static_cast<int64_t>(width) * height;
    // A plain sum, so overlapping areas count twice and areas elsewhere on the screen count too.
    // That can only make the estimate of what is left smaller.
    int64_t hiddenAbove = 0;
    size_t next = matched.size();  // the matched draws above the one looked at
    for (size_t i = now.size(); i-- > 0;) {
        const PlanRect& a = now[i].area;
        // The matched pairs are in ascending order, so one index moving down in step with i finds
        // each of them.
        if (next > 0 && matched[next - 1].now == i) {
            --next;
            if (now[i].hides != Hides::Nothing) hiddenAbove += static_cast<int64_t>(a.w) * a.h;
            continue;
        }
        // On 640 x 480, three quarters are 230400 pixels. A full-screen draw under a hiding draw
        // of 640 x 100 leaves 243200, so the answer is true; under one of 640 x 120 it leaves
        // exactly 230400, which is not enough.
        if (4 * (static_cast<int64_t>(a.w) * a.h - hiddenAbove) > 3 * screen) return true;
    }
    return false;
}

namespace {

// The same draws in the same order, one of them hiding the whole screen: the pixels are all
// those draws' own, and stay as they are.
bool sameOverScreenHider(const std::vector<PlannedDraw>& before,
                         const std::vector<PlannedDraw>& now, int width, int height) {
    if (before.size() != now.size()) return false;
    bool hider = false;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].what != before[i].what || !(now[i].area == before[i].area)) return false;
        // Without such a draw, blending draws could depend on what lay beneath them in the earlier
        // frame, so equal lists alone would not prove equal pixels.
        hider |= now[i].hides == Hides::All && now[i].area == PlanRect{0, 0, width, height};
    }
    return hider;
}

}  // namespace

RedrawPlan planRedraw(const std::vector<PlannedDraw>& before, const std::vector<PlannedDraw>& now,
                      bool beforeStands, int width, int height, PlanMemory* memory) {
    // A new plan has whole set, so the early returns below ask for a full draw.
    RedrawPlan plan;
    if (!beforeStands) return plan;
    if (sameOverScreenHider(before, now, width, height)) {
        // Nothing to draw again: no pixel is worked out, nor where each draw hides.
        plan.region = PixelRegion(width, height);
        // Gives the empty region a summary of zeros, so mayMeet can answer false instead of the
        // cautious true.
        plan.region.summarize();
        plan.rectangles.resize(now.size());
        plan.whole = false;
        return plan;
    }
    const auto matched = matchDraws(before, now);
    if (!matched || surelyMostlyChanged(now, *matched, width, height)) return plan;
    const auto mostly = [&](const PixelRegion& r) {
        return 4 * r.count() > 3 * static_cast<int64_t>(width) * height;
    };
    plan.region = findChanged(before, now, *matched, width, height, memory);
    // Returns a new plan rather than this one, whose region is already filled in.
    if (mostly(plan.region)) return RedrawPlan{};
    plan.rectangles = widenForRectangles(plan.region, now);
    // Asked again because widening may have pushed the region over the limit.
    if (mostly(plan.region)) return RedrawPlan{};
    // Comes after the widening, since add and fill drop the summary.
    plan.region.summarize();
    plan.whole = false;
    return plan;
}

}  // namespace quindle
