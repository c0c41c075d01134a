// The generated pictures as the game loads them: RGB PNGs holding their cells, keyed out
// exactly where the art is meant to be transparent, shapes that fit where the game draws them,
// and colours a player can tell apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "game_assets.h"

namespace quindle::test {
namespace {

uint32_t maskOf(const PictureEntry& e) {
    return uint32_t(e.maskR) << 16 | uint32_t(e.maskG) << 8 | uint32_t(e.maskB);
}

const PictureEntry& entry(const std::string& name) {
    for (const PictureEntry& e : gamePictures())
        if (name == e.name) return e;
    throw std::runtime_error("no picture " + name);
}

// Each picture is read back once and shared by the tests below.
const std::vector<DrawnFrame>& framesOf(const std::string& name) {
    static std::map<std::string, std::vector<DrawnFrame>> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        std::string error;
        found = cache.emplace(name, drawFrames(entry(name), error)).first;
        EXPECT_FALSE(found->second.empty()) << name << ": " << error;
    }
    return found->second;
}

int luma(uint32_t rgb) {
    return (299 * int(rgb >> 16) + 587 * int((rgb >> 8) & 255) + 114 * int(rgb & 255)) / 1000;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // of opaque pixels, inclusive
    int opaque = 0;
};

Box opaqueBox(const DrawnFrame& f) {
    Box b;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (!f.transparent(x, y)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                ++b.opaque;
            }
    return b;
}

// Where a pixel's centre lies against a convex polygon given clockwise on screen: 1 inside,
// -1 outside, 0 on its edge (such pixels may go either way).
int centreSide(int x, int y, const std::vector<std::pair<double, double>>& poly) {
    const double px = x + 0.5, py = y + 0.5;
    int side = 1;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto [ax, ay] = poly[i];
        const auto [bx, by] = poly[(i + 1) % poly.size()];
        const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        if (cross < 0) return -1;
        if (cross == 0) side = 0;
    }
    return side;
}
bool centreInside(int x, int y, const std::vector<std::pair<double, double>>& poly) {
    return centreSide(x, y, poly) >= 0;
}

// The outline of a bag that fills its cell: top face, front and left side together.
const std::vector<std::pair<double, double>> cellBox = {{0, 0},   {66, 0},  {90, 24},
                                                        {90, 42}, {24, 42}, {0, 18}};
// The floor print of a cell, where shadows lie.
const std::vector<std::pair<double, double>> floorPrint = {{0, 18}, {66, 18}, {90, 42}, {24, 42}};

TEST(Pictures, EveryPictureIsAnRgbPngThatLoadsWithItsCells) {
    for (const PictureEntry& e : gamePictures()) {
        SCOPED_TRACE(e.name);
        const PngHeader h = readPngHeader(gamePath(std::string("Graphics/") + e.name + ".png"));
        ASSERT_TRUE(h.valid);
        EXPECT_EQ(h.colourType, 2) << "RGB without alpha";
        EXPECT_EQ(h.bitDepth, 8);
        if (e.cellWidth) {
            EXPECT_GE((h.width / e.cellWidth) * (h.height / e.cellHeight), e.cells);
        }
        const std::vector<DrawnFrame>& frames = framesOf(e.name);
        EXPECT_EQ(frames.size(), size_t(e.cells));
    }
}

TEST(Pictures, TheMaskColourMakesExactlyItsOwnPixelsTransparent) {
    for (const PictureEntry& e : gamePictures()) {
        SCOPED_TRACE(e.name);
        std::string error;
        const std::vector<DrawnFrame> raw = rawFrames(e, error);
        const std::vector<DrawnFrame>& drawn = framesOf(e.name);
        ASSERT_EQ(raw.size(), drawn.size()) << error;
        int keyed = 0, wrong = 0;
        for (size_t f = 0; f < raw.size(); ++f) {
            for (size_t i = 0; i < raw[f].rgb.size(); ++i) {
                const bool isMask = raw[f].rgb[i] == maskOf(e);
                keyed += isMask;
                if (isMask ? drawn[f].rgb[i] != ~0u : drawn[f].rgb[i] != raw[f].rgb[i]) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << keyed << " pixels keyed out";
    }
}

TEST(Pictures, FramesTheGameShowsAreNotEmpty) {
    for (const PictureEntry& e : gamePictures()) {
        SCOPED_TRACE(e.name);
        const std::vector<DrawnFrame>& frames = framesOf(e.name);
        for (size_t f = 0; f < frames.size(); ++f) {
            const bool neverShown = (std::string(e.name) == "winlose" && (f == 2 || f == 3)) ||
                                    (std::string(e.name) == "bags" && f == 9) ||
                                    (std::string(e.name) == "hudtext" && f == 5);
            if (!neverShown) {
                EXPECT_GT(opaqueBox(frames[f]).opaque, 0) << "frame " << f;
            }
        }
    }
}

TEST(Pictures, BagsStayInsideTheirCellAndShadowsOnItsFloor) {
    const std::vector<DrawnFrame>& bags = framesOf("bags");
    ASSERT_EQ(bags.size(), 12u);
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        const auto& shape = (f == 10 || f == 11) ? floorPrint : cellBox;
        int outside = 0, holes = 0;
        for (int y = 0; y < 42; ++y)
            for (int x = 0; x < 90; ++x) {
                const int side = centreSide(x, y, shape);
                if (side < 0 && !bags[f].transparent(x, y)) ++outside;
                if (side > 0 && bags[f].transparent(x, y)) ++holes;
            }
        EXPECT_EQ(outside, 0) << "opaque pixels outside the cell";
        // The blink and the flash cover the whole cell.
        if (f == 7 || f == 8) {
            EXPECT_EQ(holes, 0);
        }
    }
}

TEST(Pictures, BagKindsDifferInGreyscale) {
    // A player who sees no colour must still tell the kinds apart: compare every pair of
    // bags pixel by pixel in luma.
    const std::vector<DrawnFrame>& bags = framesOf("bags");
    ASSERT_GE(bags.size(), 7u);
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b) {
            double diff = 0;
            int n = 0;
            for (int y = 0; y < 42; ++y)
                for (int x = 0; x < 90; ++x) {
                    if (!centreInside(x, y, cellBox)) continue;
                    const int la = bags[a].transparent(x, y) ? 0 : luma(bags[a].at(x, y));
                    const int lb = bags[b].transparent(x, y) ? 0 : luma(bags[b].at(x, y));
                    diff += std::abs(la - lb);
                    ++n;
                }
            EXPECT_GT(diff / n, 14.0) << "kinds " << a << " and " << b;
        }
}

TEST(Pictures, GlyphsAreLightAndFitTheirAdvance) {
    struct Font {
        const char* name;
        int digitWidth, letterWidth;  // at most, from the pen position
    };
    for (const Font font : {Font{"menufontsmall", 7, 7}, Font{"menufont", 10, 15}}) {
        SCOPED_TRACE(font.name);
        const std::vector<DrawnFrame>& glyphs = framesOf(font.name);
        ASSERT_EQ(glyphs.size(), 37u);
        for (int k = 0; k < 37; ++k) {
            const Box b = opaqueBox(glyphs[size_t(k)]);
            ASSERT_GT(b.opaque, 0) << "cell " << k;
            EXPECT_LT(b.right, k < 10 ? font.digitWidth : font.letterWidth) << "cell " << k;
            // Light strokes, so the draw colour can tint them, edged at most in near black.
            int light = 0, between = 0;
            for (uint32_t px : glyphs[size_t(k)].rgb) {
                if (px == ~0u) continue;
                light += luma(px) >= 180;
                between += luma(px) > 40 && luma(px) < 180;
            }
            EXPECT_GE(light, 4) << "cell " << k;
            EXPECT_EQ(between, 0) << "cell " << k;
        }
    }
}

TEST(Pictures, PicturesFitWhereTheGameDrawsThem) {
    struct Fit {
        const char* name;
        int x, y;           // where the game draws it
        int right, bottom;  // the opaque part must end before these
    };
    const Fit fits[] = {
        {"velmaro", 200, 170, 200 + 241, 170 + 141},
        {"title", 38, 126, 38 + 565, 310},         // above the menus
        {"titlesmall", 201, 177, 201 + 239, 232},  // above the pause banner
        {"records", 190, 270, 640, 440},           // above the percentage line
    };
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.name);
        const Box b = opaqueBox(framesOf(fit.name).at(0));
        EXPECT_LT(fit.x + b.right, fit.right);
        EXPECT_LT(fit.y + b.bottom, fit.bottom);
    }
}

TEST(Pictures, TheHoldsHaveAFloorUnderEveryCell) {
    const DrawnFrame& field = framesOf("game").at(0);
    ASSERT_EQ(field.width, 640);
    ASSERT_EQ(field.height, 480);
    for (int top : {0, 216}) {
        int holes = 0;
        const std::vector<std::pair<double, double>> floor = {
            {156, top + 158.0}, {432, top + 158.0}, {528, top + 254.0}, {252, top + 254.0}};
        for (int y = top + 158; y < top + 254; ++y)
            for (int x = 156; x < 528; ++x)
                if (centreInside(x, y, floor) && field.transparent(x, y)) ++holes;
        EXPECT_EQ(holes, 0) << "hold at " << top;
    }
}

// The hue (degrees) of the mean colour of a frame's brighter pixels.
double hueOf(const DrawnFrame& f) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (uint32_t px : f.rgb) {
        if (px == ~0u || luma(px) < 60) continue;
        r += px >> 16, g += (px >> 8) & 255, b += px & 255;
        ++n;
    }
    if (n == 0) return -1;
    return std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180 / 3.14159265358979;
}

double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TEST(Pictures, EachPlayerHasAColourOfTheirOwn) {
    const std::vector<DrawnFrame>& labels = framesOf("hudtext");
    const std::vector<DrawnFrame>& energy = framesOf("energy");
    const std::vector<DrawnFrame>& planes = framesOf("planes");
    const std::vector<DrawnFrame>& bags = framesOf("bags");
    ASSERT_TRUE(labels.size() == 8 && energy.size() == 2 && planes.size() == 2 &&
                bags.size() == 12);
    const std::map<std::string, std::pair<const DrawnFrame*, const DrawnFrame*>> items = {
        {"score label", {&labels[0], &labels[4]}},  {"energy label", {&labels[2], &labels[6]}},
        {"weight label", {&labels[3], &labels[7]}}, {"energy bar", {&energy[0], &energy[1]}},
        {"plane", {&planes[0], &planes[1]}},        {"shadow", {&bags[11], &bags[10]}},
    };
    const double p1 = hueOf(labels[0]), p2 = hueOf(labels[4]);
    EXPECT_GT(hueDistance(p1, p2), 90.0);
    for (const auto& [what, frames] : items) {
        EXPECT_LT(hueDistance(hueOf(*frames.first), p1), 30.0) << "player 1's " << what;
        EXPECT_LT(hueDistance(hueOf(*frames.second), p2), 30.0) << "player 2's " << what;
    }
    EXPECT_LT(hueDistance(hueOf(labels[1]), p1), 30.0) << "player 1's level label";
}

TEST(Pictures, WeightIconsGrowHeavierWithTheKind) {
    // More of the icon lights up for each heavier kind.
    const std::vector<DrawnFrame>& weights = framesOf("weights");
    ASSERT_EQ(weights.size(), 7u);
    int previous = -1;
    for (int k = 0; k < 7; ++k) {
        int lit = 0;
        for (uint32_t px : weights[size_t(k)].rgb) lit += px != ~0u && luma(px) >= 90;
        EXPECT_GT(lit, previous) << "kind " << k;
        previous = lit;
    }
}

}  // namespace
}  // namespace quindle::test
