// Bags are solids rendered in the hold's view; each kind has its own colour, shape and
// pattern, so kinds stay apart in greyscale too.
#include "bag_art.h"

#include <cmath>

#include "palette.h"
#include "solid_render.h"

namespace quindle::assets {

namespace {

constexpr double halfTurn = 3.14159265358979323846;

// The full cell as the hold sees it.
constexpr double cellU = 66, cellV = 24, cellH = 18;

enum class FaceKind { Top, Front, Left };
struct FaceCoords {
    FaceKind kind;
    double a, b;  // top: (u, v); front: (u, h); left: (v, h)
};

FaceCoords faceOf(const Hit& hit) {
    const Vec3 n = hit.normal;
    if (n.h >= std::abs(n.v) && n.h >= std::abs(n.u)) return {FaceKind::Top, hit.p.u, hit.p.v};
    if (std::abs(n.v) >= std::abs(n.u)) return {FaceKind::Front, hit.p.u, hit.p.h};
    return {FaceKind::Left, hit.p.v, hit.p.h};
}

Rgb shade(const Ramp& ramp, int index) { return ramp[std::clamp(index, 0, 4)]; }

struct BagStyle {
    Solid solid;
    Painter paint;
    const Ramp* outline;  // silhouette edge colour from this ramp's darkest shade
};

Solid roundedBox(Vec3 lo, Vec3 hi, double radius) {
    return {[=](Vec3 p) { return boxDistance(p, lo, hi, radius); }, lo, hi};
}

// Kind 0: a red hard-shell case with ribs running round it and a handle on the front.
BagStyle redCase() {
    BagStyle s;
    s.solid = roundedBox({1, 1, 0.3}, {65, 23, 17.6}, 2.6);
    s.outline = &pal::red;
    s.paint = [](const Hit& h) {
        const FaceCoords f = faceOf(h);
        int i = shadeIndex(h.light, h.x, h.y);
        if (f.kind != FaceKind::Left) {
            const double rib = std::fmod(f.a + 2.0, 10.0);
            if (f.a > 5 && f.a < 61) {
                if (rib < 1.2)
                    i -= 1;
                else if (rib < 2.4)
                    i += 1;
            }
        }
        if (f.kind == FaceKind::Front && f.a > 26 && f.a < 40 && f.b > 8 && f.b < 13.5) {
            const bool grip = f.b > 11.5 || f.a < 28 || f.a > 38;
            if (grip) return shade(pal::night, f.b > 12.5 ? 3 : 1);
        }
        return shade(pal::red, i);
    };
    return s;
}

// Kind 1: a blue trunk with two leather straps, brass buckles and steel corners.
BagStyle blueTrunk() {
    BagStyle s;
    s.solid = roundedBox({0.6, 0.6, 0.2}, {65.4, 23.4, 17.8}, 1.2);
    s.outline = &pal::blue;
    s.paint = [](const Hit& h) {
        const FaceCoords f = faceOf(h);
        const int i = shadeIndex(h.light, h.x, h.y);
        const double u = h.p.u;
        const bool strap = (u > 13 && u < 19) || (u > 47 && u < 53);
        if (f.kind != FaceKind::Left && strap) {
            if (f.kind == FaceKind::Front && f.b > 6 && f.b < 11)
                return shade(pal::yellow, f.b > 9.5 ? 4 : i + 1);
            return shade(pal::brown, i + (std::fmod(u, 6.0) < 1 ? -1 : 0));
        }
        const int edges =
            (u < 4.5 || u > 61.5) + (h.p.v < 4.5 || h.p.v > 19.5) + (h.p.h < 4 || h.p.h > 14);
        if (edges >= 2) return shade(pal::steel, i + 1);
        if (f.kind == FaceKind::Front && std::abs(f.b - 12.5) < 0.6) return shade(pal::blue, i - 2);
        return shade(pal::blue, i);
    };
    return s;
}

// Kind 2: a soft green duffel bag, round in section, with a zip along the top and two dark
// handle straps round it.
BagStyle greenDuffel() {
    BagStyle s;
    const Vec3 a{12.5, 12, 8.8}, b{53.5, 12, 8.8};
    s.solid = {
        [=](Vec3 p) { return capsuleDistance(p, a, b, 11.4, 8.8); }, {2, 0.4, 0}, {64, 23.6, 17.8}};
    s.outline = &pal::green;
    s.paint = [](const Hit& h) {
        int i = shadeIndex(h.light, h.x, h.y);
        const double u = h.p.u;
        const bool onTop = h.normal.h > 0.6;
        if (onTop && std::abs(h.p.v - 11.5) < 0.9 && u > 9 && u < 57) {
            if (u > 15 && u < 18) return shade(pal::steel, 4);  // the zip's pull
            return shade(pal::night, 2);
        }
        if ((u > 18 && u < 23) || (u > 43 && u < 48)) return shade(pal::green, i - 2);
        if (u < 9 || u > 57) i -= 1;  // end caps in a darker cloth
        return shade(pal::green, i);
    };
    return s;
}

// Kind 3: a yellow crate with a dark frame and a cross brace on each side.
BagStyle yellowCrate() {
    BagStyle s;
    s.solid = roundedBox({0.5, 0.5, 0.0}, {65.5, 23.5, 17.9}, 0.4);
    s.outline = &pal::brown;
    s.paint = [](const Hit& h) {
        const FaceCoords f = faceOf(h);
        const int i = shadeIndex(h.light, h.x, h.y);
        double w = 0, hgt = 0;
        switch (f.kind) {
            case FaceKind::Top:
                w = cellU;
                hgt = cellV;
                break;
            case FaceKind::Front:
                w = cellU;
                hgt = cellH;
                break;
            case FaceKind::Left:
                w = cellV;
                hgt = cellH;
                break;
        }
        const double border = 3.0;
        if (f.a < border || f.a > w - border || f.b < border || f.b > hgt - border)
            return shade(pal::brown, i);
        if (f.kind == FaceKind::Top) {
            if (std::abs(f.b - 12) < 0.7) return shade(pal::yellow, i - 2);
            return shade(pal::yellow, i);
        }
        // Distance to either diagonal of the face, in face units.
        const double len = std::hypot(w, hgt);
        const double d1 = std::abs(f.a * hgt - f.b * w) / len;
        const double d2 = std::abs(f.a * hgt - (hgt - f.b) * w) / len;
        if (std::min(d1, d2) < 1.8) return shade(pal::brown, i);
        return shade(pal::yellow, i);
    };
    return s;
}

// Kind 4: a plump violet holdall with white polka dots.
BagStyle violetDots() {
    BagStyle s;
    s.solid = roundedBox({1.5, 1.2, 0.3}, {64.5, 22.8, 17.4}, 5.0);
    s.outline = &pal::violet;
    s.paint = [](const Hit& h) {
        const FaceCoords f = faceOf(h);
        const int i = shadeIndex(h.light, h.x, h.y);
        const double spacing = 9.0;
        const double row = std::floor(f.b / (spacing * 0.6));
        const double a = f.a + (static_cast<int>(row) % 2 ? spacing / 2 : 0);
        const double da = std::fmod(a, spacing) - spacing / 2;
        const double db = std::fmod(f.b, spacing * 0.6) - spacing * 0.3;
        if (da * da + db * db * 2.0 < 4.6) return shade(pal::violet, 4 - (i < 2));
        return shade(pal::violet, i);
    };
    return s;
}

// Kind 5: a brown leather case in a two-tone check with a brass clasp.
BagStyle brownCheck() {
    BagStyle s;
    s.solid = roundedBox({1, 1, 0.3}, {65, 23, 17.6}, 2.0);
    s.outline = &pal::brown;
    s.paint = [](const Hit& h) {
        const FaceCoords f = faceOf(h);
        const int i = shadeIndex(h.light, h.x, h.y);
        if (f.kind == FaceKind::Front && f.a > 29 && f.a < 37 && f.b > 9 && f.b < 14)
            return shade(pal::yellow, f.b > 12.5 ? 4 : 2);
        const int check =
            (static_cast<int>(std::floor(f.a / 5.5)) + static_cast<int>(std::floor(f.b / 5.5))) & 1;
        return shade(pal::brown, i + (check ? 0 : -1) + 1);
    };
    return s;
}

const Ramp pearl{
    {{120, 118, 160}, {176, 174, 210}, {216, 214, 238}, {240, 240, 250}, {255, 255, 255}}};

// Kind 6: the special bag, pearl white with a band of every colour round its lid; its gold
// stars are laid on after rendering (see drawBagFrame).
BagStyle specialBagStyle() {
    BagStyle s;
    s.solid = roundedBox({1, 1, 0.3}, {65, 23, 17.7}, 3.0);
    s.outline = &pal::violet;
    s.paint = [](const Hit& h) {
        const FaceCoords f = faceOf(h);
        const int i = shadeIndex(h.light, h.x, h.y);
        if (f.kind != FaceKind::Top && f.b > 13.5 && f.b < 16) {
            static const Ramp* bands[] = {&pal::red,  &pal::orange, &pal::yellow, &pal::green,
                                          &pal::teal, &pal::blue,   &pal::violet};
            const int k = static_cast<int>(std::floor((h.p.u + h.p.v) / 5.0)) % 7;
            return shade(*bands[(k + 7) % 7], 3);
        }
        // A faint sheen that drifts from lilac to aqua across the shell.
        const Rgb base = shade(pearl, i + 1);
        const double t = 0.5 + 0.5 * std::sin((h.x - h.y) * 0.12);
        return mix(base, mix(pal::violet[4], pal::teal[4], t), 0.18);
    };
    return s;
}

std::vector<Point> starCorners(double cx, double cy, double rx, double ry, double innerRatio) {
    std::vector<Point> corners;
    for (int k = 0; k < 10; ++k) {
        const double angle = -halfTurn / 2 + k * halfTurn / 5;
        const double r = (k % 2) ? innerRatio : 1.0;
        corners.push_back({cx + rx * r * std::cos(angle), cy + ry * r * std::sin(angle)});
    }
    return corners;
}

// Paints a gold star onto the opaque part of a frame.
void paintStar(Canvas& c, double cx, double cy, double rx, double ry) {
    Canvas star(c.width(), c.height());
    star.forPolygon(starCorners(cx, cy, rx, ry, 0.45), [&](int x, int y) {
        star.set(x, y, y < cy ? pal::yellow[4] : pal::yellow[3]);
    });
    Canvas rim = star;
    rim.outline(pal::orange[1], false);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (rim.opaque(x, y)) c.paint(x, y, rim.at(x, y));
}

void glint(Canvas& c, int x, int y) {
    c.paint(x, y, pal::white);
    c.paint(x - 1, y, pal::yellow[4]);
    c.paint(x + 1, y, pal::yellow[4]);
    c.paint(x, y - 1, pal::yellow[4]);
    c.paint(x, y + 1, pal::yellow[4]);
}

BagStyle styleFor(int kind) {
    switch (kind) {
        case 0:
            return redCase();
        case 1:
            return blueTrunk();
        case 2:
            return greenDuffel();
        case 3:
            return yellowCrate();
        case 4:
            return violetDots();
        case 5:
            return brownCheck();
        default:
            return specialBagStyle();
    }
}

// Edge pixels of the silhouette get the outline colour, so bags stand apart when stacked.
void outlineInside(Canvas& c, Rgb colour) {
    Canvas copy = c;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (copy.opaque(x, y) && (!copy.opaque(x - 1, y) || !copy.opaque(x + 1, y) ||
                                      !copy.opaque(x, y - 1) || !copy.opaque(x, y + 1)))
                c.set(x, y, colour);
}

Canvas renderBag(int kind, double scale, bool withOutline) {
    const int w = static_cast<int>(std::ceil(bagCellWidth * scale));
    const int h = static_cast<int>(std::ceil(bagCellHeight * scale));
    Canvas c(w, h);
    BagStyle style = styleFor(kind);
    Projection view;
    view.scale = scale;
    view.y0 = cellH * scale;
    renderSolid(c, view, style.solid, style.paint);
    if (withOutline) outlineInside(c, (*style.outline)[0]);
    return c;
}

// The whole cell box, faces in three flat colours (blink and flash frames).
Canvas flatBox(Rgb top, Rgb front, Rgb left, Rgb edge) {
    Canvas c(bagCellWidth, bagCellHeight);
    c.fillPolygon({{0, 0}, {66, 0}, {90, 24}, {24, 24}}, top);
    c.fillPolygon({{24, 24}, {90, 24}, {90, 42}, {24, 42}}, front);
    c.fillPolygon({{0, 0}, {24, 24}, {24, 42}, {0, 18}}, left);
    outlineInside(c, edge);
    return c;
}

// The floor print of a cell in a player's colour: where a bag will land, or where the held
// bag would fall.
Canvas shadowFrame(int player) {
    const Ramp& r = playerRamp(player);
    Canvas c(bagCellWidth, bagCellHeight);
    c.forPolygon({{1, 19}, {65, 19}, {88, 42}, {24, 42}},
                 [&](int x, int y) { c.set(x, y, ((x + y) & 1) ? r[0] : mix(r[0], r[1], 0.5)); });
    Canvas rim(bagCellWidth, bagCellHeight);
    rim.forPolygon({{1, 19}, {65, 19}, {88, 42}, {24, 42}},
                   [&](int x, int y) { rim.set(x, y, r[3]); });
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (rim.opaque(x, y) && (!rim.opaque(x - 1, y) || !rim.opaque(x + 1, y) ||
                                     !rim.opaque(x, y - 1) || !rim.opaque(x, y + 1)))
                c.set(x, y, r[3]);
    return c;
}

}  // namespace

Canvas drawBagIcon(int kind, double scale) {
    Canvas c = renderBag(kind, scale, true);
    if (kind == specialBag) paintStar(c, 57 * scale, 33 * scale, 9 * scale, 8 * scale);
    return c;
}

Canvas drawBagFrame(int frame) {
    if (frame >= 0 && frame <= 5) return renderBag(frame, 1.0, true);
    if (frame == specialBag) {
        Canvas c = renderBag(specialBag, 1.0, true);
        paintStar(c, 45, 12, 13, 6.5);  // lying on the lid
        paintStar(c, 57, 33.5, 8, 7);   // on the front
        glint(c, 20, 5);
        glint(c, 74, 17);
        return c;
    }
    if (frame == blinkFrame)
        return flatBox(pal::white, pal::steel[4], pal::steel[3], pal::steel[1]);
    if (frame == flashFrame) return flatBox(pal::paper, pal::yellow[4], pal::yellow[3], pal::white);
    if (frame == shadowFrameP2) return shadowFrame(2);
    if (frame == shadowFrameP1) return shadowFrame(1);
    // Frame 9 is never shown in play: a plain grey box.
    return flatBox(pal::steel[3], pal::steel[2], pal::steel[1], pal::steel[0]);
}

Canvas drawBags() {
    Canvas strip(bagCellWidth * bagFrameCount, bagCellHeight);
    for (int f = 0; f < bagFrameCount; ++f) strip.blit(drawBagFrame(f), f * bagCellWidth, 0);
    return strip;
}

}  // namespace quindle::assets
