// The small pictures beside the hold: the weight icon of each bag kind and the records table
// with a bag heading each column and a picture of each line type.
#include "icon_art.h"

#include "bag_art.h"
#include "palette.h"

namespace quindle::assets {

Canvas drawWeights() {
    // Seven bars rising like a meter; the held kind k lights bars 0..k, so heavier kinds
    // light more and taller bars, from green through yellow to red, the special bag all of
    // them and in its own colours.
    static const Ramp* barRamps[7] = {&pal::green,  &pal::green, &pal::yellow, &pal::yellow,
                                      &pal::orange, &pal::red,   &pal::red};
    Canvas strip(84 * 7, 12);
    for (int kind = 0; kind < 7; ++kind) {
        Canvas icon(84, 12);
        for (int bar = 0; bar < 7; ++bar) {
            const int x = 2 + bar * 12, w = 10;
            const int h = 4 + bar + (bar + 1) / 2;  // 4 .. 11 pixels
            const int y = 12 - h;
            const bool lit = bar <= kind;
            const Ramp& r =
                kind == specialBag ? (bar % 2 ? pal::violet : pal::teal) : *barRamps[bar];
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    const bool edge = i == 0 || j == 0 || i == w - 1 || j == h - 1;
                    Rgb col;
                    if (lit)
                        col = edge ? r[0] : (j == 1 ? r[4] : (i < 3 ? r[3] : r[2]));
                    else
                        col = edge ? pal::night[3] : pal::night[1];
                    icon.set(x + i, y + j, col);
                }
            }
        }
        strip.blit(icon, kind * 84, 0);
    }
    return strip;
}

namespace {

// A small block in the hold's view: top, front and left side.
void drawBlock(Canvas& c, int x, int y, const Ramp& r) {
    c.fillPolygon({{x + 0.0, y + 0.0}, {x + 6.0, y + 0.0}, {x + 9.0, y + 3.0}, {x + 3.0, y + 3.0}},
                  r[4]);
    c.fillPolygon({{x + 3.0, y + 3.0}, {x + 9.0, y + 3.0}, {x + 9.0, y + 6.0}, {x + 3.0, y + 6.0}},
                  r[2]);
    c.fillPolygon({{x + 0.0, y + 0.0}, {x + 3.0, y + 3.0}, {x + 3.0, y + 6.0}, {x + 0.0, y + 3.0}},
                  r[1]);
    c.set(x + 6, y, r[3]);
}

// A small picture of a line type, as its blocks stand in the hold: a stack is a tower, a lane
// runs across, a row runs down to the right, a diagonal down to the left.
Canvas lineTypeIcon(int type) {
    Canvas c(34, 22);
    const int count = type == 0 ? 5 : 4;
    for (int k = 0; k < count; ++k) {
        int x = 0, y = 0;
        switch (type) {
            case 0:
                x = 12, y = 14 - 3 * k;
                break;  // layers up
            case 1:
                x = 24 - 8 * k, y = 8;
                break;  // rows across
            case 2:
                x = 7 + 3 * k, y = 3 + 3 * k;
                break;  // columns down-right
            default:
                x = 21 - 5 * k, y = 3 + 3 * k;
                break;  // both
        }
        // Each block edged on its own, so the blocks of a line stay countable.
        Canvas block(11, 8);
        drawBlock(block, 1, 1, pal::yellow);
        block.outline(pal::ink, false);
        c.blit(block, x - 1, y - 1);
    }
    return c;
}

void drawTrophy(Canvas& c, int x, int y) {
    c.fillRect(x + 2, y, 11, 6, pal::yellow[2]);
    c.fillRect(x + 4, y + 6, 7, 2, pal::yellow[2]);
    c.fillRect(x + 6, y + 8, 3, 3, pal::yellow[1]);
    c.fillRect(x + 3, y + 11, 9, 3, pal::yellow[2]);
    c.vLine(x + 3, y + 1, y + 5, pal::yellow[4]);
    c.set(x, y + 1, pal::yellow[2]);
    c.set(x, y + 2, pal::yellow[2]);
    c.set(x + 1, y + 3, pal::yellow[2]);
    c.set(x + 14, y + 1, pal::yellow[2]);
    c.set(x + 14, y + 2, pal::yellow[2]);
    c.set(x + 13, y + 3, pal::yellow[2]);
}

}  // namespace

Canvas drawRecords() {
    // Drawn at (190, 270). Counters are printed by the game at x 201 + 44 k and y 289, 320, 351,
    // 382; the special-bag count at (315, 416) and the wins at (370, 408).
    constexpr int ox = 190, oy = 270;
    Canvas c(292, 162);
    const int rowY[4] = {289, 320, 351, 382};
    for (int r = 0; r < 4; ++r) {
        const int y = rowY[r] - oy - 5;
        for (int j = 0; j < 20; ++j) {
            const Rgb col = j == 0    ? pal::night[3]
                            : j == 19 ? pal::ink
                                      : (j < 10 ? pal::night[2] : pal::night[1]);
            c.hLine(1, 290, y + j, col);
        }
        c.vLine(0, y + 1, y + 18, pal::night[3]);
        c.vLine(291, y + 1, y + 18, pal::ink);
        for (int k = 0; k < 6; ++k) {
            const int x = 201 + 44 * k - ox;
            c.fillRect(x - 2, y + 3, 20, 14, pal::night[0]);  // a dark well behind each number
        }
        const Canvas icon = lineTypeIcon(r == 0 ? 0 : r == 1 ? 1 : r == 2 ? 2 : 3);
        c.blit(icon, 254, y - 1);
    }
    for (int k = 0; k < 6; ++k) {
        const Canvas bag = drawBagIcon(k, 0.34);
        c.blit(bag, 201 + 44 * k - ox + 8 - bag.width() / 2, 0);
    }
    const Canvas special = drawBagIcon(specialBag, 0.34);
    c.blit(special, 315 - ox - special.width() - 6, 416 - oy - 4);
    drawTrophy(c, 370 - ox - 20, 408 - oy - 2);
    return c;
}

}  // namespace quindle::assets
