// Lettering: both fonts with dark outlines so light glyphs read on any background, the panel
// labels in the players' colours, the result banners, the block-letter titles and the studio
// logo.
#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bag_art.h"
#include "bitmap_fonts.h"
#include "palette.h"
#include "solid_render.h"

namespace quindle::assets {

namespace {

// A character's index here is its cell number in both font strips, so adding or moving one shifts
// every cell after it. Digit d sits in cell d, A in cell 10 and the full stop in cell 36, which
// makes 37 cells.
const std::string fontCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.";

// Light glyph faces: white at the top shading to pale steel, so a draw colour tints them.
Rgb glyphShade(int y, int height) {
    // The integer half puts the middle row of an odd height in the darker part: with height 7,
    // rows 0 to 2 are white and rows 3 to 6 are the pale steel mix.
    return y < height / 2 ? pal::white : mix(pal::white, pal::steel[3], 0.7);
}

// The canvas is one pixel larger on each side than the glyph so the outline has somewhere to go.
// That margin is why the shade is looked up with y - 1. Recolouring comes before the outline, as
// otherwise the ink would be given the light face shades too.
Canvas outlinedGlyph(Face face, char ch) {
    const Canvas body = glyph(face, ch, pal::white);
    Canvas c(body.width() + 2, body.height() + 2);
    c.blit(body, 1, 1);
    c.recolour([&](int, int y, Rgb) { return glyphShade(y - 1, body.height()); });
    c.outline(pal::ink, true);
    return c;
}

// Glyphs start at the left edge of their cell and are not centred or checked for size. The cell
// must therefore hold the glyph plus the two outline pixels in each direction, or it would reach
// into the next cell or past the strip.
Canvas fontStrip(Face face, int cellWidth, int cellHeight) {
    Canvas strip(cellWidth * static_cast<int>(fontCharacters.size()), cellHeight);
    for (size_t i = 0; i < fontCharacters.size(); ++i)
        strip.blit(outlinedGlyph(face, fontCharacters[i]), static_cast<int>(i) * cellWidth, 0);
    return strip;
}

// Text in the small face, outlined, in the given light and dark shades.
Canvas label(const std::string& text, Rgb top, Rgb bottom, Rgb edge) {
    const Canvas body = textLine(Face::Small, text, 2, top);
    Canvas c(body.width() + 2, body.height() + 2);
    c.blit(body, 1, 1);
    // Rows count from the bordered canvas, where row 0 is the margin, so y <= 4 gives the light
    // shade to the first four rows of the text.
    c.recolour([&](int, int y, Rgb) { return y <= 4 ? top : bottom; });
    c.outline(edge, true);
    return c;
}

// Indexed by a letter's position in the word, not by the letter itself. Seven entries give each
// letter of a seven-letter word its own ramp; longer words start again from the first.
const std::vector<const Ramp*> titleRamps = {&pal::red,    &pal::blue,   &pal::green, &pal::yellow,
                                             &pal::violet, &pal::orange, &pal::teal};

// --- the title's letters: flat shapes made of polygons, extruded towards the viewer ---

struct Outline {
    std::vector<std::vector<Point>> solids;  // the letter is the union of these
    std::vector<std::vector<Point>> holes;   // less these
    // How far the pen advances, in letter units and without the gap. Shapes may reach beyond it:
    // the tail of Q runs to 5.9 while its width is 5, which still fits within the 1.1 gap that
    // titleWord adds.
    double width;
};

// Even-odd test: a ray from the point flips the state at each edge it crosses. Comparing with > on
// both ends counts a shared corner once and skips horizontal edges, so the division never sees a
// zero height. An empty polygon returns false because the loop never runs.
bool insidePolygon(const std::vector<Point>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

// Holes win over every solid, whatever the order. In Q this also cuts away the start of the tail,
// which lies inside the ring's opening.
bool insideOutline(const Outline& o, double x, double y) {
    bool in = false;
    for (const auto& p : o.solids) in = in || insidePolygon(p, x, y);
    if (!in) return false;
    for (const auto& p : o.holes)
        if (insidePolygon(p, x, y)) return false;
    return true;
}

std::vector<Point> rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Letters 7 units tall (y up from the baseline) with strokes of 1.4 and cut corners.
Outline titleLetter(char ch) {
    // t is the stroke width and c the length cut off each outer corner. They happen to be equal
    // but can be tuned separately.
    constexpr double t = 1.4, c = 1.4;
    auto ring = [&](double w) {
        return std::vector<Point>{{c, 0},     {w - c, 0}, {w, c},     {w, 7 - c},
                                  {w - c, 7}, {c, 7},     {0, 7 - c}, {0, c}};
    };
    auto inner = [&](double w) {
        // The inner corners are cut by less than the outer ones, 0.84 against 1.4, to keep the
        // slanted strokes from looking heavy: they come out about 1.58 units thick, where an equal
        // cut would give 1.98.
        const double k = c * 0.6;
        return std::vector<Point>{{t + k, t},         {w - t - k, t},     {w - t, t + k},
                                  {w - t, 7 - t - k}, {w - t - k, 7 - t}, {t + k, 7 - t},
                                  {t, 7 - t - k},     {t, t + k}};
    };
    switch (ch) {
        case 'Q':
            return {{ring(5),
                     {{2.5, 2.9}, {3.5, 1.9}, {5.9, -0.5}, {5.9, 0.9}, {3.5, 3.3}, {3.1, 3.5}}},
                    {inner(5)},
                    5};
        case 'U':
            return {{{{0, 7},
                      {0, c},
                      {c, 0},
                      {5 - c, 0},
                      {5, c},
                      {5, 7},
                      {5 - t, 7},
                      {5 - t, t + 0.7},
                      {5 - t - 0.7, t},
                      {t + 0.7, t},
                      {t, t + 0.7},
                      {t, 7}}},
                    {},
                    5};
        case 'I':
            return {{rect(0.7, 0, 2.3, 7), rect(0, 0, 3, 1.4), rect(0, 5.6, 3, 7)}, {}, 3};
        case 'N':
            return {{rect(0, 0, t, 7),
                     rect(5 - t, 0, 5, 7),
                     {{0, 7}, {1.8, 7}, {5, 1.2}, {5, 0}, {3.2, 0}, {0, 5.8}}},
                    {},
                    5};
        case 'D':
            return {{{{0, 0}, {3.4, 0}, {5, 1.6}, {5, 5.4}, {3.4, 7}, {0, 7}}},
                    {{{t, t}, {2.8, t}, {5 - t, 2.5}, {5 - t, 4.5}, {2.8, 7 - t}, {t, 7 - t}}},
                    5};
        case 'L':
            return {{rect(0, 0, t, 7), rect(0, 0, 4.5, t)}, {}, 4.5};
        case 'E':
            return {{rect(0, 0, t, 7), rect(0, 7 - t, 4.5, 7), rect(0, 2.75, 3.9, 4.25),
                     rect(0, 0, 4.5, t)},
                    {},
                    4.5};
        default:
            // A character without a shape becomes a blank 3 units wide, so a new title word needs
            // a case above for each of its letters.
            return {{}, {}, 3};
    }
}

// The word in flat letters with a solid block of depth behind them, each letter in the
// colours of one bag kind. unit is the size of one letter unit in pixels; the letters stand on
// the baseline row.
Canvas titleWord(const std::string& word, double unit, int depth, int width, int height,
                 int baseline) {
    const double gap = 1.1;
    std::vector<Outline> letters;
    std::vector<double> starts;
    double u = 0;
    for (char ch : word) {
        letters.push_back(titleLetter(ch));
        starts.push_back(u);
        u += letters.back().width + gap;
    }
    // The loop adds a gap after the last letter too, and it is taken off here. QUINDLE has widths
    // summing to 32 plus six gaps of 1.1, so 38.6 units.
    const double total = u - gap;
    // Centres the letters together with their depth, then rounds down to a whole pixel. For the
    // large title this is (560 - 463.2 - 7) / 2 = 44.9, so 44.
    const double x0 = std::floor((width - total * unit - depth) / 2);
    // Which letter covers each pixel of the face, or -1.
    std::vector<int> face(static_cast<size_t>(width) * height, -1);
    // Answering -1 outside the canvas lets the shifted and neighbouring lookups below run over the
    // border without checks of their own.
    auto faceAt = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= width || y >= height) ? -1 : face[size_t(y) * width + x];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (size_t k = 0; k < letters.size(); ++k) {
                // Samples at the pixel's centre and converts to the letter's own units, with lh
                // growing upwards. The row just above the baseline, baseline - 1, gives half a
                // pixel of height.
                const double lu = (x + 0.5 - x0) / unit - starts[k];
                const double lh = (baseline - (y + 0.5)) / unit;
                if (insideOutline(letters[k], lu, lh)) face[size_t(y) * width + x] = int(k);
            }
    Canvas c(width, height);
    // The block behind: the face shape pushed down and to the right, darker the deeper.
    for (int d = depth; d >= 1; --d)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Layer d is the face moved d pixels right and down, so the lookup goes back by
                // the same amount. Layers run from deepest to nearest, letting nearer ones cover
                // those behind; only the deepest takes the darkest shade.
                const int k = faceAt(x - d, y - d);
                if (k < 0) continue;
                const Ramp& r = *titleRamps[size_t(k) % titleRamps.size()];
                c.set(x, y, d == depth ? r[0] : r[1]);
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int k = faceAt(x, y);
            if (k < 0) continue;
            const Ramp& r = *titleRamps[size_t(k) % titleRamps.size()];
            const double lh = (baseline - (y + 0.5)) / unit;
            Rgb col = lh > 4.4 ? r[3] : r[2];
            // A pixel with no letter directly above or to its left is on a lit edge. These are the
            // sides facing away from the block of depth.
            if (faceAt(x, y - 1) < 0 || faceAt(x - 1, y) < 0) col = r[4];  // lit edges
            c.set(x, y, col);
        }
    c.outline(pal::ink, true);
    return c;
}

}  // namespace

// The strips come out 592 x 14 and 518 x 10 pixels. Allowing for the outline, glyphs may be at
// most 14 x 12 in the large font and 12 x 8 in the small one.
Canvas drawLargeFont() { return fontStrip(Face::Bold, 16, 14); }
Canvas drawSmallFont() { return fontStrip(Face::Small, 14, 10); }

Canvas drawCopySign() {
    static const char* rows[] = {"..###..", ".#...#.", "#..##.#", "#.#...#",
                                 "#..##.#", ".#...#.", "..###.."};
    // Seven pattern rows plus the outline take nine rows; the tenth stays empty and makes the sign
    // as tall as the small font's cells.
    Canvas c(9, 10);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (rows[y][x] == '#') c.set(x + 1, y + 1, glyphShade(y, 7));
    c.outline(pal::ink, true);
    return c;
}

Canvas drawPanelLabels() {
    static const char* words[] = {"SCORE", "LEVEL", "ENERGY", "WEIGHT"};
    Canvas strip(49 * 8, 9);
    for (int player = 1; player <= 2; ++player) {
        const Ramp& r = playerRamp(player);
        for (int k = 0; k < 4; ++k) {
            const Canvas l = label(words[k], r[4], r[3], pal::ink);
            // Player 1 has cells 0 to 3 and player 2 cells 4 to 7, in the order of words. WEIGHT
            // for player 2 is cell 7, starting at x 343.
            const int cell = (player - 1) * 4 + k;
            strip.blit(l, cell * 49 + (49 - l.width()) / 2, 0);
        }
    }
    return strip;
}

Canvas drawBanners() {
    struct Banner {
        const char* text;
        const Ramp* ramp;
    };
    const Banner banners[8] = {{"YOU WIN", &pal::green},
                               {"YOU LOSE", &pal::red},
                               {"", nullptr},
                               {"", nullptr},
                               {"PAUSED", &pal::blue},
                               {"GAME OVER", &pal::violet},
                               {"DRAW", &pal::steel},
                               {"NEW HIGH SCORE", &pal::orange}};
    Canvas strip(194 * 8, 12);
    for (int k = 0; k < 8; ++k) {
        // Entries without a ramp draw nothing but keep their cell, so the later banners stay in
        // place: PAUSED is still cell 4, at x 776.
        if (!banners[k].ramp) continue;
        const Ramp& r = *banners[k].ramp;
        Canvas b(194, 12);
        // A bar with pointed ends.
        for (int y = 0; y < 12; ++y) {
            // Runs 5, 4, 3, 2, 1, 0 down to the middle and back again, so rows 5 and 6 are the
            // full width and both ends come to a point.
            const int inset = std::abs(2 * y - 11) / 2;
            const Rgb col = y == 0 || y == 11 ? pal::ink : y <= 2 ? r[3] : y >= 9 ? r[1] : r[2];
            b.hLine(inset, 193 - inset, y, col);
            b.set(inset, y, pal::ink);
            b.set(193 - inset, y, pal::ink);
        }
        const Canvas t = label(banners[k].text, pal::white, pal::steel[4], pal::ink);
        b.blit(t, (194 - t.width()) / 2, 1);
        strip.blit(b, k * 194, 0);
    }
    return strip;
}

Canvas drawTitle() {
    Canvas c = titleWord("QUINDLE", 12.0, 7, 560, 140, 90);
    // A belt of bags runs beneath the word, one of every kind.
    const int beltY = 124;
    for (int x = 26; x < 534; ++x) {
        c.set(x, beltY, pal::steel[1]);
        for (int y = beltY + 1; y < beltY + 7; ++y)
            c.set(x, y, (x % 8 == 0 || y == beltY + 6) ? pal::night[0] : pal::night[2]);
    }
    c.hLine(26, 533, beltY + 7, pal::ink);
    c.fillEllipse(26, beltY + 3.5, 4, 4, pal::night[3]);
    c.fillEllipse(533, beltY + 3.5, 4, 4, pal::night[3]);
    for (int k = 0; k < 7; ++k) {
        const Canvas bag = drawBagIcon(k, 0.5);
        // Bags are placed by their bottom edge, so icons of different heights stand level. The +2
        // lets each picture overlap the belt's top two rows, which is why the belt is drawn first.
        c.blit(bag, 38 + k * 71, beltY - bag.height() + 2);
    }
    return c;
}

Canvas drawSmallTitle() { return titleWord("QUINDLE", 4.8, 3, 238, 42, 37); }

Canvas drawStudioLogo() {
    // Our studio's badge: a sail boat at sunset in a round frame, the name beneath.
    Canvas c(240, 140);
    const double cx = 120, cy = 46, r = 40;
    // Thresholds for ordered dithering, repeated every four pixels both ways and turned into
    // values between 0 and 1 below.
    static constexpr double bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Sky in bands of the palette, dithered where one band meets the next.
    const Rgb sky[] = {pal::yellow[3], pal::orange[3], pal::orange[2],
                       pal::red[2],    pal::red[1],    pal::violet[1]};
    c.fillEllipse(cx, cy, r + 3, r + 3, pal::night[3]);
    c.fillEllipse(cx, cy, r + 2, r + 2, pal::steel[2]);
    c.forEllipse(cx, cy, r, r, [&](int x, int y) {
        const double t = (y - (cy - r)) / (1.3 * r) * 5.0;  // 0 .. 5 down to the horizon
        const double d = (bayer[y & 3][x & 3] + 0.5) / 16.0;
        // The threshold decides which way a pixel between two bands rounds. At t = 2.25, 12 of 16
        // pixels take band 2 and the other four band 1. The clamp is needed because t passes 5
        // below the horizon.
        const int band = std::clamp(static_cast<int>(t + d - 0.5), 0, 5);
        c.set(x, y, sky[band]);
    });
    c.forEllipse(cx + 16, cy + 4, 12, 12, [&](int x, int y) {
        // The sun stops at the mean water line, and the sea painted afterwards laps over its lower
        // edge.
        if (y < cy + 10) c.set(x, y, y < cy + 2 ? pal::yellow[4] : pal::yellow[3]);
    });
    // The sea: two bands with a line of light on each wave.
    c.forEllipse(cx, cy, r, r, [&](int x, int y) {
        const double wave = cy + 10 + 2.2 * std::sin((x - cx) / 5.0);
        const double wave2 = cy + 21 + 2.0 * std::sin((x - cx) / 4.0 + 1.5);
        // The nearer band has to be tested first, as its pixels also satisfy y >= wave. The two
        // lines cannot cross: wave stays above row 58.3 and wave2 below row 64.9.
        if (y >= wave2)
            c.set(x, y, y < wave2 + 1 ? pal::blue[3] : pal::blue[0]);
        else if (y >= wave)
            c.set(x, y, y < wave + 1 ? pal::teal[3] : pal::blue[1]);
    });
    // Sun's path on the water.
    for (int k = 0; k < 5; ++k)
        c.hLine(static_cast<int>(cx + 11 - k), static_cast<int>(cx + 21 + k),
                static_cast<int>(cy + 13 + 3 * k), pal::orange[3]);
    // The boat.
    c.fillPolygon({{cx - 4, cy - 30}, {cx - 4, cy + 6}, {cx - 27, cy + 6}}, pal::white);
    // A shaded strip over the white sail, sharing its mast edge and narrowing to the same peak.
    c.fillPolygon({{cx - 4, cy - 30}, {cx - 4, cy + 6}, {cx - 10, cy + 6}}, pal::steel[4]);
    c.fillPolygon({{cx, cy - 22}, {cx, cy + 6}, {cx + 17, cy + 6}}, pal::steel[3]);
    c.vLine(static_cast<int>(cx - 2), static_cast<int>(cy - 33), static_cast<int>(cy + 8),
            pal::brown[0]);
    c.fillPolygon({{cx - 30, cy + 8}, {cx + 24, cy + 8}, {cx + 17, cy + 15}, {cx - 23, cy + 15}},
                  pal::brown[2]);
    c.hLine(static_cast<int>(cx - 29), static_cast<int>(cx + 22), static_cast<int>(cy + 8),
            pal::brown[3]);
    // The name, with a rule either side.
    const Canvas name = textLine(Face::Bold, "VELMARO", 3, pal::white).scaled(2);
    // The name is doubled in size before this border is added, so its outline is not doubled with
    // it.
    Canvas word(name.width() + 2, name.height() + 2);
    word.blit(name, 1, 1);
    // The limits allow for the one-pixel margin: rows 1 to 8 and 9 to 16 are four doubled glyph
    // rows each, so no enlarged pixel is split between two shades.
    word.recolour([&](int, int y, Rgb) {
        return y < 9 ? pal::white : y < 17 ? pal::steel[4] : pal::steel[3];
    });
    word.outline(pal::night[2], true);
    const int wx = (240 - word.width()) / 2, wy = 100;
    c.blit(word, wx, wy);
    c.hLine(4, wx - 8, wy + 13, pal::orange[2]);
    // Mirrors the left rule: seven clear columns beside the word and four at the edge of the
    // picture.
    c.hLine(wx + word.width() + 7, 235, wy + 13, pal::orange[2]);
    return c;
}

}  // namespace quindle::assets
