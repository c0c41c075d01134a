// Plans of what a frame draws again over the frame before it, on a small screen: each case
// gives both frames' draws and the pixels the plan must name, no more and no fewer.
#include "platform/redraw_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quindle {
namespace {

// Expected regions below are worked out by hand for this size. It also decides the three-quarters
// cases: 80 of 96 columns is about 83% of the screen and must give a whole redraw, while 64 of 96
// is about 67% and must not.
constexpr int W = 96, H = 24;

// A draw of picture `id` at (x, y): hides everything of its rectangle (opaque), its spans, or
// nothing (it blends).
PlannedDraw opaque(uint64_t id, PlanRect at, uint64_t clip = 0) {
    PlannedDraw d;
    d.what = {id, static_cast<uint64_t>(at.x), static_cast<uint64_t>(at.y), clip};
    d.area = at;
    d.hides = Hides::All;
    return d;
}

PlannedDraw blended(uint64_t id, PlanRect at) {
    PlannedDraw d = opaque(id, at);
    d.hides = Hides::Nothing;
    return d;
}

// A play field over the whole screen, opaque but for one hole where the background shows.
const RowSpans& fieldSpans() {
    // Static because the draws keep only a pointer to these spans, which must outlive every plan
    // made from them.
    static const RowSpans spans = [] {
        RowSpans s(H);
        for (int y = 0; y < H; ++y) {
            // Spans are half-open column ranges. In rows 6 to 11 columns 10 to 25 are left out,
            // which is the rectangle named `hole` below; the two must be changed together.
            if (y >= 6 && y < 12)
                s[static_cast<size_t>(y)] = {{0, 10}, {26, W}};
            else
                s[static_cast<size_t>(y)] = {{0, W}};
        }
        return s;
    }();
    return spans;
}
const PlanRect hole{10, 6, 16, 6};

PlannedDraw field() {
    PlannedDraw d = opaque(50, {0, 0, W, H});
    // The area still covers the whole screen; only with `Hides::Spans` do the spans say which part
    // of it covers what lies beneath.
    d.spans = &fieldSpans();
    d.hides = Hides::Spans;
    return d;
}

// Clearing is modelled as an opaque draw over the whole screen, so it gives every pixel a draw
// that hides whatever was there before. The case without one expects a whole redraw even though
// its draws are unchanged.
PlannedDraw clearAll() { return opaque(1, {0, 0, W, H}); }

// The background tiled with its corner at (dx, 0): it drifts from one frame to the next.
PlannedDraw background(int dx) {
    PlannedDraw d = opaque(2, {0, 0, W, H});
    // The offset goes into the slot `opaque` uses for the clip. The area stays the full screen
    // while the draw's identity changes, so a drift counts as a different draw in the same place.
    d.what[3] = static_cast<uint64_t>(dx);
    return d;
}

// Rectangles may overlap or touch, since only the union of their pixels is compared.
PixelRegion regionOf(const std::vector<PlanRect>& rects) {
    PixelRegion r(W, H);
    for (const PlanRect& rect : rects) r.add(rect);
    return r;
}

// One text line for each screen row, with '#' for a pixel in the region, so that a failed case
// shows both shapes.
std::string describe(const PixelRegion& r) {
    std::string s;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) s += r.contains(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

struct PlanCase {
    std::string name;
    std::vector<PlannedDraw> before, now;
    bool beforeStands;
    bool whole;                      // the frame must be drawn whole
    // Left empty and never looked at when `whole` is true.
    std::vector<PlanRect> expected;  // otherwise: exactly these pixels
};

std::vector<PlanCase> planCases() {
    // The bag covers columns 40 to 47 and rows 4 to 11. When it is left out beneath the draw at
    // {44, 0, 30, 6}, rows 4 and 5 show only columns 40 to 43, while rows 6 to 11 show its full
    // width. Those are that case's two expected rectangles.
    const PlannedDraw bag = opaque(7, {40, 4, 8, 8});
    const PlannedDraw bagMoved = opaque(7, {60, 4, 8, 8});
    // These overlap in columns 15 to 19 and rows 6 to 11. With b added beneath a, only b's part
    // outside a can change: columns 20 to 24 over its full height, and columns 15 to 19 from row
    // 12 down.
    const PlannedDraw a = opaque(8, {10, 2, 10, 10}), b = opaque(9, {15, 6, 10, 10});
    // Both fill the same rectangle, so swapping them changes which one is seen over all of it.
    const PlannedDraw red = opaque(10, {30, 2, 10, 10}), blue = opaque(11, {30, 2, 10, 10});
    return {
        {"nothing changed",
         {clearAll(), field(), bag},
         {clearAll(), field(), bag},
         true,
         false,
         {}},
        {"one bag moved: where it stood and where it stands",
         {clearAll(), bag},
         {clearAll(), bagMoved},
         true,
         false,
         {{40, 4, 8, 8}, {60, 4, 8, 8}}},
        {"the background drifted under an unchanged play field: its hole only",
         {background(0), field()},
         {background(1), field()},
         true,
         false,
         {hole}},
        {"the drift hidden everywhere by an unchanged opaque draw",
         {background(0), opaque(60, {0, 0, W, H}), bag},
         {background(1), opaque(60, {0, 0, W, H}), bag},
         true,
         false,
         {}},
        {"a translucent draw over a change is drawn again there, and only there",
         {background(0), field(), blended(70, {0, 0, 30, 20})},
         {background(1), field(), blended(70, {0, 0, 30, 20})},
         true,
         false,
         {hole}},
        {"a translucent draw that changes, over unchanged pixels",
         {clearAll(), bag, blended(70, {44, 0, 30, 6})},
         {clearAll(), bag, blended(71, {44, 0, 30, 6})},
         true,
         false,
         {{44, 0, 30, 6}}},
        {"a draw left out: where it stood, less what a draw above still hides",
         {clearAll(), bag, opaque(80, {44, 0, 30, 6})},
         {clearAll(), opaque(80, {44, 0, 30, 6})},
         true,
         false,
         {{40, 6, 8, 6}, {40, 4, 4, 2}}},
        {"two draws over each other in the other order",
         {clearAll(), bag, red, blue},
         {clearAll(), bag, blue, red},
         true,
         false,
         {{30, 2, 10, 10}}},
        {"a draw added below the others moves nothing else",
         {clearAll(), bag, a},
         {clearAll(), b, bag, a},
         true,
         false,
         {{20, 6, 5, 10}, {15, 12, 5, 4}}},
        {"the same picture in the same place under another clip",
         {clearAll(), opaque(90, {30, 10, 10, 10}, 1)},
         {clearAll(), opaque(90, {30, 10, 10, 10}, 2)},
         true,
         false,
         {{30, 10, 10, 10}}},
        {"the first frame: nothing stands", {}, {clearAll(), bag}, false, true, {}},
        {"unknown pixels under the same draws",
         {clearAll(), bag},
         {clearAll(), bag},
         false,
         true,
         {}},
        {"nothing hides what lay beneath: every pixel",
         {blended(70, {0, 0, 10, 10})},
         {blended(70, {0, 0, 10, 10})},
         true,
         true,
         {}},
        {"everything changed", {clearAll()}, {opaque(3, {0, 0, W, H})}, true, true, {}},
        {"more than three quarters of the screen changed",
         {clearAll(), opaque(3, {0, 0, 80, H})},
         {clearAll(), opaque(4, {0, 0, 80, H})},
         true,
         true,
         {}},
        {"less than three quarters changed",
         {clearAll(), opaque(3, {0, 0, 64, H})},
         {clearAll(), opaque(4, {0, 0, 64, H})},
         true,
         false,
         {{0, 0, 64, H}}},
    };
}

TEST(RedrawPlan, NamesExactlyThePixelsThatMayDiffer) {
    for (const PlanCase& c : planCases()) {
        SCOPED_TRACE(c.name);
        const RedrawPlan plan = planRedraw(c.before, c.now, c.beforeStands, W, H);
        ASSERT_EQ(plan.whole, c.whole);
        if (c.whole) continue;
        const PixelRegion expected = regionOf(c.expected);
        // Equality catches pixels named needlessly as well as pixels missed; a plan that merely
        // redrew too much would fail too.
        EXPECT_EQ(plan.region, expected) << "got:\n"
                                         << describe(plan.region) << "wanted:\n"
                                         << describe(expected);
    }
}

// A draw that can be drawn again only through a rectangle clip gets the rectangle around
// what changed in its area, and the region grows to hold that rectangle whole.
TEST(RedrawPlan, ARectangleForEachDrawClippedByRectangles) {
    PlannedDraw text = blended(40, {0, 0, 40, 10});
    text.clipsToRectangle = true;
    // The first small draw moves from column 2 to 3 and touches columns 2 to 4, rows 2 and 3. The
    // second moves from 20 to 21 and touches columns 20 to 22, rows 6 and 7. The rectangle around
    // both is {2, 2, 21, 6}.
    const std::vector<PlannedDraw> before = {clearAll(), opaque(5, {2, 2, 2, 2}),
                                             opaque(6, {20, 6, 2, 2}), text};
    const std::vector<PlannedDraw> now = {clearAll(), opaque(5, {3, 2, 2, 2}),
                                          opaque(6, {21, 6, 2, 2}), text};
    const RedrawPlan plan = planRedraw(before, now, true, W, H);
    ASSERT_FALSE(plan.whole);
    // Rectangles are indexed like the draws of the new frame, so the text's is at 3. The size is
    // asserted first because the lines below index into it.
    ASSERT_EQ(plan.rectangles.size(), now.size());
    EXPECT_EQ(plan.rectangles[3], (PlanRect{2, 2, 21, 6}));
    EXPECT_EQ(plan.region, regionOf({{2, 2, 21, 6}})) << describe(plan.region);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(plan.rectangles[i].empty());
}

// Matching goes by what a draw is: one left out early in a long frame leaves the rest matched.
TEST(RedrawPlan, MatchingSurvivesADrawLeftOut) {
    std::vector<PlannedDraw> before, now;
    // Each draw has its own id, so there is only one right partner for each. After the erase, the
    // draw at index k of `now` from 3 on pairs with k + 1 in `before`, and 199 pairs remain.
    for (int i = 0; i < 200; ++i) before.push_back(opaque(100 + i, {i % W, i % H, 1, 1}));
    now = before;
    now.erase(now.begin() + 3);
    const auto matched = matchDraws(before, now);
    ASSERT_TRUE(matched.has_value());
    EXPECT_EQ(matched->size(), 199u);
    for (const MatchedDraw& m : *matched) EXPECT_EQ(before[m.before].what, now[m.now].what);
}

// Plans made with the memory of earlier plans name the same pixels as plans made afresh, over
// frames whose background drifts under draws that stay, change, come back and go.
TEST(RedrawPlan, RememberedHiddenPixelsGiveTheSamePlans) {
    const PlannedDraw bag = opaque(7, {40, 4, 8, 8}), blink = opaque(8, {40, 4, 8, 8});
    const PlannedDraw over = opaque(9, {12, 7, 4, 3});  // over the field's hole
    const PlannedDraw text = blended(20, {0, 8, 30, 4});
    std::vector<std::vector<PlannedDraw>> frames;
    for (int n = 0; n < 24; ++n) {
        std::vector<PlannedDraw> f = {clearAll(), background(n), field()};
        if (n % 5 != 3) f.push_back(over);         // gone now and then: the hole shows
        f.push_back(n % 4 == 0 ? blink : bag);     // a blink that comes and goes
        if (n >= 10 && n < 16) f.push_back(text);  // a translucent draw over the hole
        frames.push_back(f);
    }
    PlanMemory memory;
    for (size_t n = 1; n < frames.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const RedrawPlan fresh = planRedraw(frames[n - 1], frames[n], true, W, H);
        const RedrawPlan remembered = planRedraw(frames[n - 1], frames[n], true, W, H, &memory);
        ASSERT_EQ(remembered.whole, fresh.whole);
        if (fresh.whole) continue;
        EXPECT_EQ(remembered.region, fresh.region) << "remembered:\n"
                                                   << describe(remembered.region) << "afresh:\n"
                                                   << describe(fresh.region);
    }
    EXPECT_LE(memory.kept.size(), PlanMemory::most);
}

TEST(PixelRegion, RunsOfARow) {
    PixelRegion r(200, 2);
    r.add({3, 0, 5, 1});
    // Columns 62 to 131 must come back as one unbroken run, given as a start and an end one past
    // the last pixel.
    r.add({62, 0, 70, 1});
    r.add({190, 0, 10, 1});
    std::vector<std::pair<int, int>> runs;
    r.forEachRun(0, 0, 200, [&](int x0, int x1) { runs.emplace_back(x0, x1); });
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{3, 8}, {62, 132}, {190, 200}}));
    runs.clear();
    // Runs are cut to the columns asked for: 3 to 8 becomes 5 to 8, 62 to 132 ends at 100, and the
    // run at 190 is left out.
    r.forEachRun(0, 5, 100, [&](int x0, int x1) { runs.emplace_back(x0, x1); });
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{5, 8}, {62, 100}}));
    runs.clear();
    r.forEachRun(1, 0, 200, [&](int x0, int x1) { runs.emplace_back(x0, x1); });
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(r.boundsWithin({0, 0, 200, 2}), (PlanRect{3, 0, 197, 1}));
    // The bounds are cut to the window but stay in screen coordinates: of 62 to 132, columns 100
    // to 131 fall inside it, hence a width of 32. The height is 1 because row 1 is empty.
    EXPECT_EQ(r.boundsWithin({100, 0, 50, 2}), (PlanRect{100, 0, 32, 1}));
}

}  // namespace
}  // namespace quindle
