// Lettering: both fonts with dark outlines so light glyphs read on any background, the panel
// labels in the players' colours, the result banners, the block-letter titles and the studio
// logo.
#include "lettering.h"

#include <cmath>
#include <string>

#include "bitmap_fonts.h"
#include "palette.h"
#include "solid_render.h"

namespace quindle::assets {

namespace {

const std::string fontCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.";

// Light glyph faces: white at the top shading to pale steel, so a draw colour tints them.
Rgb glyphShade(int y, int height) {
    return y < height / 2 ? pal::white : mix(pal::white, pal::steel[3], 0.7);
}

Canvas outlinedGlyph(Face face, char ch) {
    const Canvas body = glyph(face, ch, pal::white);
    Canvas c(body.width() + 2, body.height() + 2);
    c.blit(body, 1, 1);
    c.recolour([&](int, int y, Rgb) { return glyphShade(y - 1, body.height()); });
    c.outline(pal::ink, true);
    return c;
}

Canvas fontStrip(Face face, int cellWidth, int cellHeight) {
    Canvas strip(cellWidth * static_cast<int>(fontCharacters.size()), cellHeight);
    for (size_t i = 0; i < fontCharacters.size(); ++i)
        strip.blit(outlinedGlyph(face, fontCharacters[i]), static_cast<int>(i) * cellWidth, 0);
    return strip;
}

// Text in the small face, outlined, in the given light and dark shades.
Canvas label(const std::string& text, Rgb top, Rgb bottom, Rgb edge) {
    const Canvas body = textLine(Face::Small, text, 1, top);
    Canvas c(body.width() + 2, body.height() + 2);
    c.blit(body, 1, 1);
    c.recolour([&](int, int y, Rgb) { return y <= 4 ? top : bottom; });
    c.outline(edge, true);
    return c;
}

// Block letters: each pixel of a glyph becomes a block seen in the hold's view.
Canvas blockLetters(const std::string& text, double scale, double depth, double slant,
                    const std::vector<const Ramp*>& ramps, int width, int height) {
    std::vector<Canvas> glyphs;
    int cells = 0;
    const int gap = 2;
    for (char ch : text) {
        glyphs.push_back(glyph(Face::Bold, ch, pal::white));
        cells += glyphs.back().width() + gap;
    }
    cells -= gap;
    const int rows = glyphHeight(Face::Bold);
    std::vector<int> letterOf(static_cast<size_t>(cells), -1);
    std::vector<std::vector<bool>> on(static_cast<size_t>(cells), std::vector<bool>(rows, false));
    int x = 0;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        for (int i = 0; i < glyphs[g].width(); ++i) {
            letterOf[static_cast<size_t>(x + i)] = static_cast<int>(g);
            for (int j = 0; j < rows; ++j) on[static_cast<size_t>(x + i)][j] = glyphs[g].opaque(i, j);
        }
        x += glyphs[g].width() + gap;
    }
    Solid solid;
    solid.lo = {0, 0, 0};
    solid.hi = {double(cells), depth, double(rows)};
    solid.distance = [&](Vec3 p) {
        if (p.v < 0 || p.v > depth || p.u < 0 || p.h < 0) return 1.0;
        const int i = static_cast<int>(p.u), j = rows - 1 - static_cast<int>(p.h);
        if (i >= cells || j < 0) return 1.0;
        return on[static_cast<size_t>(i)][j] ? -1.0 : 1.0;
    };
    Canvas c(width, height);
    Projection view;
    view.scale = scale;
    view.slant = slant;
    const double drawnWidth = (cells + depth * slant) * scale;
    view.x0 = std::floor((width - drawnWidth) / 2);
    view.y0 = std::floor((height - (rows + depth * slant) * scale) / 2) + rows * scale;
    renderSolid(c, view, solid, [&](const Hit& hit) {
        const int letter = letterOf[std::min<size_t>(static_cast<size_t>(hit.p.u), cells - 1)];
        const Ramp& r = *ramps[static_cast<size_t>(std::max(letter, 0)) % ramps.size()];
        if (hit.normal.v > 0.7) {  // the letter's face
            const double fy = rows - hit.p.h;
            return fy < rows * 0.45 ? r[3] : r[2];
        }
        if (hit.normal.h > 0.7) return r[4];
        return r[1];
    });
    // Dark edges between the blocks and around the letters.
    Canvas edged = c;
    for (int y = 0; y < c.height(); ++y)
        for (int x2 = 0; x2 < c.width(); ++x2)
            if (c.opaque(x2, y) && (!c.opaque(x2 - 1, y) || !c.opaque(x2 + 1, y) ||
                                    !c.opaque(x2, y - 1) || !c.opaque(x2, y + 1)))
                edged.set(x2, y, pal::ink);
    return edged;
}

const std::vector<const Ramp*> titleRamps = {&pal::red,    &pal::blue,  &pal::green, &pal::yellow,
                                             &pal::violet, &pal::orange, &pal::teal};

}  // namespace

Canvas drawLargeFont() { return fontStrip(Face::Bold, 16, 14); }
Canvas drawSmallFont() { return fontStrip(Face::Small, 14, 10); }

Canvas drawCopySign() {
    static const char* rows[] = {"..###..", ".#...#.", "#..##.#", "#.#...#",
                                 "#..##.#", ".#...#.", "..###.."};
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
    const Banner banners[8] = {{"YOU WIN", &pal::green},    {"YOU LOSE", &pal::red},
                               {"", nullptr},               {"", nullptr},
                               {"PAUSED", &pal::blue},      {"GAME OVER", &pal::violet},
                               {"DRAW", &pal::steel},       {"NEW HIGH SCORE", &pal::orange}};
    Canvas strip(194 * 8, 12);
    for (int k = 0; k < 8; ++k) {
        if (!banners[k].ramp) continue;
        const Ramp& r = *banners[k].ramp;
        Canvas b(194, 12);
        // A bar with pointed ends.
        for (int y = 0; y < 12; ++y) {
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

Canvas drawTitle() { return blockLetters("QUINDLE", 7, 2.0, 0.7, titleRamps, 560, 140); }

Canvas drawSmallTitle() { return blockLetters("QUINDLE", 3, 1.6, 0.7, titleRamps, 238, 40); }

Canvas drawStudioLogo() {
    Canvas c(240, 140);
    // A sail over two waves in a round badge, the name beneath.
    const double cx = 120, cy = 46, r = 40;
    c.fillEllipse(cx, cy, r + 2, r + 2, pal::night[3]);
    c.forEllipse(cx, cy, r, r, [&](int x, int y) {
        const double t = (y - (cy - r)) / (2 * r);
        c.set(x, y, t < 0.5 ? mix(pal::orange[3], pal::red[2], t * 2)
                            : mix(pal::red[2], pal::violet[1], (t - 0.5) * 2));
    });
    c.fillEllipse(cx + 14, cy - 6, 10, 10, pal::yellow[3]);
    c.forEllipse(cx, cy, r, r, [&](int x, int y) {
        const double wave = cy + 12 + 3 * std::sin((x - cx) / 6.0);
        if (y > wave) c.set(x, y, y > wave + 10 ? pal::blue[1] : pal::blue[2]);
        const double wave2 = cy + 22 + 2 * std::sin((x - cx) / 5.0 + 1.5);
        if (y > wave2) c.set(x, y, pal::blue[1]);
    });
    c.fillPolygon({{cx - 4, cy - 30}, {cx - 4, cy + 10}, {cx - 26, cy + 10}}, pal::white);
    c.fillPolygon({{cx, cy - 24}, {cx, cy + 10}, {cx + 18, cy + 10}}, pal::steel[4]);
    c.vLine(static_cast<int>(cx - 2), static_cast<int>(cy - 32), static_cast<int>(cy + 12),
            pal::brown[1]);
    c.fillPolygon({{cx - 30, cy + 12}, {cx + 24, cy + 12}, {cx + 16, cy + 18}, {cx - 22, cy + 18}},
                  pal::brown[2]);
    const Canvas name = textLine(Face::Bold, "VELMARO", 3, pal::white).scaled(2);
    Canvas word(name.width() + 2, name.height() + 2);
    word.blit(name, 1, 1);
    word.recolour([&](int, int y, Rgb) { return y < 13 ? pal::white : pal::steel[3]; });
    word.outline(pal::night[2], true);
    c.blit(word, (240 - word.width()) / 2, 100);
    return c;
}

}  // namespace quindle::assets
