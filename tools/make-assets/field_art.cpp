// The play field: two holds (the upper one alone is the single-player field), each with its
// handler's dock and two panel pillars, and the race track between them; plus the background
// tile, the planes, the energy columns and the front strips.
#include "field_art.h"

#include <cmath>

#include "palette.h"

namespace quindle::assets {

namespace {

// Where the game draws a cell's 90 x 42 frame (row R, column C, layer 0) for the hold whose
// picture starts top pixels down: the upper hold at 0, the lower one at 216.
int cellX(int row, int column) { return 366 - 70 * row + 24 * column; }
int cellY(int column, int top) { return top + 140 + 24 * column; }

constexpr int lowerHold = 216;
constexpr int holdHeight = 90;  // five layers of 18
constexpr int trackTop = 265;   // first row the single-player field never shows
constexpr int trackBottom = 279;
constexpr int finishX = 608;  // a plane whose left edge passes this has won

// Pixels of a polygon get colour from fn(x, y).
void fillWith(Canvas& c, const std::vector<Point>& poly, const std::function<Rgb(int, int)>& fn) {
    c.forPolygon(poly, [&](int x, int y) { c.set(x, y, fn(x, y)); });
}

void drawBackWall(Canvas& c, int top) {
    const int y0 = top + 158 - holdHeight, y1 = top + 158;
    c.fillRect(156, y0, 276, holdHeight, pal::night[1]);
    for (int row = 0; row < 4; ++row) {
        const int x0 = cellX(row, 0);
        // One bay per row, a seam per layer; lighter near the top where the light falls.
        for (int y = y0; y < y1; ++y) {
            const int layerY = (y1 - y) % 18;
            Rgb col = pal::night[2];
            if (layerY == 0)
                col = pal::night[1];
            else if (layerY == 17)
                col = mix(pal::night[2], pal::night[3], 0.6);
            c.hLine(x0, x0 + 65, y, col);
        }
        c.vLine(x0, y0, y1 - 1, pal::night[3]);
        c.vLine(x0 + 65, y0, y1 - 1, pal::night[1]);
        // Rivets at the bay corners of every other layer.
        for (int z = 1; z < 5; z += 2) {
            c.set(x0 + 3, y1 - 18 * z - 9, pal::steel[0]);
            c.set(x0 + 62, y1 - 18 * z - 9, pal::steel[0]);
        }
    }
    // A cap along the top of the wall.
    c.hLine(154, 433, y0 - 2, pal::steel[1]);
    c.hLine(154, 433, y0 - 1, pal::night[3]);
}

void drawRightWall(Canvas& c, int top) {
    const int x0 = 432;
    for (int column = 0; column < 4; ++column) {
        const int xa = x0 + 24 * column;
        fillWith(c,
                 {{double(xa), double(top + 68 + 24 * column)},
                  {double(xa + 24), double(top + 92 + 24 * column)},
                  {double(xa + 24), double(top + 182 + 24 * column)},
                  {double(xa), double(top + 158 + 24 * column)}},
                 [&](int x, int y) {
                     const int rel = (top + 158 + (x - x0)) - y;  // height above the floor
                     const int layerY = rel % 18;
                     if (layerY == 0) return pal::night[0];
                     if (x == xa) return pal::night[2];
                     if (x == xa + 23) return pal::night[0];
                     return layerY == 17 ? pal::night[2] : pal::night[1];
                 });
    }
    // The cap continues down the top edge of this wall.
    for (int x = 432; x <= 529; ++x) {
        const int y = top + 66 + (x - 432);
        c.set(x, y, pal::steel[1]);
        c.set(x, y + 1, pal::night[3]);
        c.set(x + 1, y, pal::steel[1]);
    }
}

void drawFloor(Canvas& c, int top) {
    // Rails in the gaps between rows, then one tile under each cell.
    fillWith(c,
             {{156, double(top + 158)},
              {432, double(top + 158)},
              {528, double(top + 254)},
              {252, double(top + 254)}},
             [&](int x, int y) { return ((x + y) % 4 == 0) ? pal::night[3] : pal::night[2]; });
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const double x0 = cellX(row, column), y0 = cellY(column, top) + 18;
            fillWith(c, {{x0, y0}, {x0 + 66, y0}, {x0 + 90, y0 + 24}, {x0 + 24, y0 + 24}},
                     [&](int x, int y) {
                         const int dy = y - static_cast<int>(y0);
                         const int dx = x - static_cast<int>(x0) - dy;  // along the row
                         if (dy == 0) return pal::steel[1];
                         if (dy == 23) return pal::night[3];
                         if (dx == 0) return pal::steel[0];
                         if (dx == 65) return pal::night[3];
                         // A faint cross-hatch tread, thicker towards the viewer.
                         const bool tread = ((dx + 2 * dy) % 8 == 0);
                         return tread ? mix(pal::steel[0], pal::night[3], 0.5) : pal::steel[0];
                     });
        }
    }
    // The floor's front lip.
    for (int k = 0; k < 6; ++k) {
        const Rgb col = k == 0 ? pal::steel[2] : k == 5 ? pal::ink : pal::night[1 + (k < 3)];
        c.hLine(252, 529, top + 254 + k, col);
    }
    for (int k = 0; k < 96; ++k) c.vLine(529, top + 160 + k, top + 165 + k, pal::night[0]);
}

// The handler's dock in front of row 3, where the held bag and its floor shadow are drawn.
void drawDock(Canvas& c, int top, int player) {
    const Ramp& accent = playerRamp(player);
    const double y0 = top + 158, y1 = top + 254;
    fillWith(c, {{86, y0}, {150, y0}, {246, y1}, {182, y1}}, [&](int x, int y) {
        const int dy = y - static_cast<int>(y0);
        const int dx = x - 86 - dy;
        if (dx == 0) return pal::night[3];
        // Rollers across the dock, one every six pixels.
        const int roll = dy % 6;
        if (roll == 0) return pal::night[1];
        if (roll == 1) return pal::steel[0];
        return pal::night[2];
    });
    // Hazard stripes along the edge of the hold.
    fillWith(c, {{150, y0}, {156, y0}, {252, y1}, {246, y1}},
             [&](int x, int y) { return ((x + y) / 4) % 2 ? accent[2] : pal::night[0]; });
    // The dock's lip and left side.
    for (int k = 0; k < 6; ++k) {
        const Rgb col = k == 0 ? pal::steel[2] : k == 5 ? pal::ink : pal::night[1 + (k < 3)];
        c.hLine(182, 251, top + 254 + k, col);
    }
    fillWith(c, {{85, y0}, {86, y0}, {182, y1}, {182, y1 + 6}, {85, y0 + 7}},
             [&](int, int) { return pal::night[0]; });
}

// A recessed window in a pillar for digits, the energy bar or the weight icon.
void drawWindow(Canvas& c, int x, int y, int w, int h) {
    c.fillRect(x, y, w, h, pal::night[0]);
    c.hLine(x, x + w - 1, y, pal::ink);
    c.vLine(x, y, y + h - 1, pal::ink);
    c.hLine(x, x + w - 1, y + h - 1, pal::night[3]);
    c.vLine(x + w - 1, y, y + h - 1, pal::night[3]);
}

void drawPillar(Canvas& c, int x, int y, int w, int h, int player, int lamps) {
    const Ramp& accent = playerRamp(player);
    c.fillRect(x, y, w, h, pal::night[2]);
    c.hLine(x, x + w - 1, y, pal::steel[1]);
    c.hLine(x, x + w - 1, y + 1, pal::night[3]);
    c.vLine(x, y, y + h - 1, pal::night[3]);
    c.vLine(x + w - 1, y, y + h - 1, pal::night[1]);
    c.hLine(x, x + w - 1, y + h - 1, pal::ink);
    // A slim strip of the player's colour down the inner edge of the pillar.
    const int stripX = x + 3;
    c.vLine(stripX, y + 4, y + h - 5, accent[1]);
    c.vLine(stripX + 1, y + 4, y + h - 5, accent[2]);
    // Grille slots and lamps between the windows.
    for (int k = 0; k < 8; ++k) {
        const int sy = y + 60 + 10 * k;
        c.hLine(x + 14, x + w - 12, sy, pal::night[0]);
        c.hLine(x + 14, x + w - 12, sy + 1, pal::night[3]);
    }
    for (int k = 0; k < lamps; ++k) {
        const double cx = x + w / 2.0 + (lamps == 2 ? (k ? 7 : -7) : 0);
        c.fillEllipse(cx, y + 46, 4.5, 4.5, pal::ink);
        c.fillEllipse(cx, y + 46, 3.5, 3.5, accent[2]);
        c.fillEllipse(cx - 1, y + 45, 1.5, 1.5, accent[4]);
    }
}

void drawPanels(Canvas& c, int top, int player) {
    const int y = top + 64;
    drawPillar(c, 6, y, 80, 198, player, player);
    drawWindow(c, 22, top + 77, 50, 19);   // score digits at x 26..65, y 79..92
    drawWindow(c, 10, top + 246, 74, 14);  // energy bar at x 12..81, y 248..257
    drawPillar(c, 546, y, 94, 198, player, player);
    drawWindow(c, 580, top + 77, 30, 19);   // level digits (single player)
    drawWindow(c, 552, top + 246, 88, 16);  // weight icon at x 554..637, y 248..259
}

void drawTrack(Canvas& c) {
    for (int y = trackTop; y <= trackBottom; ++y) {
        Rgb col = pal::night[1];
        if (y == trackTop) col = pal::steel[0];
        if (y == trackTop + 1 || y == trackBottom - 1) col = pal::night[2];
        if (y == trackBottom) col = pal::ink;
        c.hLine(0, 639, y, col);
    }
    const int mid = (trackTop + trackBottom) / 2;
    for (int x = 4; x < finishX - 4; x += 16) c.hLine(x, x + 7, mid, pal::steel[2]);
    // Edge lamps every 32 pixels, and a tick every quarter of the way.
    for (int x = 8; x < finishX; x += 32) {
        c.set(x, trackTop + 2, pal::yellow[3]);
        c.set(x, trackBottom - 2, pal::yellow[3]);
    }
    for (int q = 1; q < 4; ++q) {
        const int x = finishX * q / 4;
        c.vLine(x, trackTop + 2, trackBottom - 2, pal::steel[1]);
    }
    // Start bar and the chequered finish.
    c.fillRect(0, trackTop + 1, 2, trackBottom - trackTop - 1, pal::white);
    for (int y = trackTop; y <= trackBottom; ++y)
        for (int x = finishX; x < finishX + 8; ++x)
            c.set(x, y, (((x - finishX) / 3 + (y - trackTop) / 3) & 1) ? pal::ink : pal::white);
}

}  // namespace

Canvas drawPlayField() {
    Canvas c(640, 480);
    drawTrack(c);
    for (int player = 1; player <= 2; ++player) {
        const int top = player == 1 ? 0 : lowerHold;
        drawBackWall(c, top);
        drawRightWall(c, top);
        drawFloor(c, top);
        drawDock(c, top, player);
        drawPanels(c, top, player);
    }
    return c;
}

Canvas drawBackgroundTile() {
    // A dark, quiet repeat of travel things, so text and the field stay readable on it. Every
    // shape wraps round the edges, so the tile repeats without a seam.
    constexpr int size = 96;
    Canvas c(size, size);
    c.fillRect(0, 0, size, size, pal::night[1]);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x + y) % 24 == 0 || (x - y + size) % 24 == 0)
                c.set(x, y, mix(pal::night[1], pal::night[2], 0.5));
    Canvas things(size, size);
    auto put = [&](int x, int y, Rgb col) {
        things.set(((x % size) + size) % size, ((y % size) + size) % size, col);
    };
    const Rgb face = pal::night[2], edge = pal::night[3];
    auto suitcase = [&](int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                put(x + i, y + 2 + j, (i == 0 || j == 0 || i == w - 1 || j == h - 1) ? edge : face);
        for (int i = w / 2 - 2; i <= w / 2 + 1; ++i) put(x + i, y, edge);
        put(x + w / 2 - 2, y + 1, edge);
        put(x + w / 2 + 1, y + 1, edge);
        for (int j = 1; j < h - 1; ++j)
            put(x + w / 3, y + 2 + j, edge), put(x + 2 * w / 3, y + 2 + j, edge);
    };
    auto tag = [&](int x, int y) {
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 7; ++i) {
                if (j < 2 && (i < 2 - j || i > 4 + j)) continue;  // cut corners at the top
                const bool border =
                    i == 0 || i == 6 || j == 10 || (j < 2 && (i == 2 - j || i == 4 + j));
                put(x + i, y + j, border ? edge : face);
            }
        put(x + 3, y + 2, pal::night[1]);  // the string hole
        for (int k = 1; k <= 4; ++k) put(x + 3 + k, y + 2 - k, edge);
    };
    auto plane = [&](int x, int y) {
        for (int i = 0; i < 11; ++i) put(x + i, y + 5, edge), put(x + i, y + 6, face);
        for (int j = 0; j < 12; ++j) put(x + 6, y + j, edge), put(x + 7, y + j, face);
        for (int j = 3; j < 9; ++j) put(x + 1, y + j, edge);
    };
    suitcase(8, 10, 17, 11);
    tag(46, 28);
    suitcase(58, 64, 14, 10);
    plane(14, 60);
    tag(88, 84);
    suitcase(80, 40, 12, 9);
    plane(60, 4);
    c.blit(things, 0, 0);
    return c;
}

Canvas drawPlanes() {
    // Small propeller planes seen from above, nose to the right, in each player's colour.
    Canvas strip(34, 26);
    for (int player = 1; player <= 2; ++player) {
        const Ramp& r = playerRamp(player);
        Canvas p(17, 26);
        // Wings: straight, with rounded tips.
        p.fillPolygon({{7, 1.5}, {11, 1.5}, {11, 24.5}, {7, 24.5}}, r[2]);
        p.fillEllipse(9, 2.4, 2, 1.4, r[2]);
        p.fillEllipse(9, 23.6, 2, 1.4, r[2]);
        p.vLine(7, 1, 24, r[3]);
        p.vLine(10, 2, 23, r[1]);
        // Tailplane.
        p.fillPolygon({{1, 8}, {3, 8}, {4.5, 11}, {4.5, 15}, {3, 18}, {1, 18}}, r[2]);
        p.vLine(1, 9, 16, r[3]);
        // Fuselage, tapering to the tail.
        p.fillPolygon({{1, 11.5},
                       {4, 10},
                       {14, 10},
                       {15.5, 11.5},
                       {15.5, 14.5},
                       {14, 16},
                       {4, 16},
                       {1, 14.5}},
                      r[2]);
        p.hLine(3, 14, 10, r[4]);
        p.hLine(2, 14, 11, r[3]);
        p.hLine(3, 14, 15, r[1]);
        p.hLine(2, 4, 12, r[1]);  // the fin along the tail
        p.hLine(2, 4, 13, r[0]);
        p.vLine(5, 11, 14, pal::white);          // a band round the body
        p.fillRect(11, 11, 2, 4, pal::blue[1]);  // cockpit
        p.set(11, 11, pal::blue[3]);
        p.set(12, 11, pal::blue[2]);
        // Roundels near the wing tips.
        for (int y : {4, 21}) {
            p.fillRect(8, y, 2, 2, pal::white);
            p.set(8, y, r[4]);
        }
        p.outline(pal::ink, false);
        // The spinning propeller, a blur of light greys in front of the nose.
        p.set(15, 12, pal::steel[3]);
        p.set(15, 13, pal::steel[3]);
        for (int y = 8; y <= 17; ++y) p.set(16, y, (y % 2) ? pal::steel[3] : pal::steel[4]);
        p.set(16, 12, pal::white);
        p.set(16, 13, pal::white);
        strip.blit(p, (player - 1) * 17, 0);
    }
    return strip;
}

Canvas drawEnergyColumns() {
    Canvas c(2, 10);
    for (int player = 1; player <= 2; ++player) {
        const Ramp& r = playerRamp(player);
        const Rgb column[10] = {r[4], r[3], r[3], r[2], r[2], r[2], r[2], r[1], r[1], r[0]};
        for (int y = 0; y < 10; ++y) c.set(player - 1, y, column[y]);
    }
    return c;
}

Canvas drawFrontStrips() {
    Canvas c(546, 2);
    for (int player = 1; player <= 2; ++player) {
        const Rgb glass = mix(pal::teal[4], pal::white, 0.5);
        const Rgb tint = mix(glass, playerRamp(player)[4], 0.25);
        for (int x = 0; x < 273; ++x) {
            const bool glint = (x % 46) < 6;
            c.set((player - 1) * 273 + x, 0, glint ? pal::white : tint);
            c.set((player - 1) * 273 + x, 1, glint ? tint : mix(tint, pal::teal[2], 0.5));
        }
    }
    return c;
}

}  // namespace quindle::assets
