// The desktop icon: an amber suitcase with a handle, two straps and a clasp. It is laid out on
// a 16-unit grid whose edges fall on whole pixels at 16 pixels, so the smallest size stays
// crisp, and the outline never gets thinner than one pixel.
#include "app_icon.h"

#include <algorithm>
#include <cmath>

#include "palette.h"

namespace quindle::assets {

namespace {

struct Box {
    double x0, y0, x1, y1, radius;
};

// Inside a rounded rectangle shrunk by inset on every side.
bool inside(const Box& b, double x, double y, double inset = 0.0) {
    const double x0 = b.x0 + inset, y0 = b.y0 + inset, x1 = b.x1 - inset, y1 = b.y1 - inset;
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const double r = std::max(0.0, b.radius - inset);
    const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return std::hypot(x - cx, y - cy) <= r;
}

}  // namespace

Canvas drawAppIcon(int size) {
    Canvas c(size, size);
    const double unit = size / 16.0;
    const double line = std::max(1.0, std::round(unit * 0.5)) / unit;  // outline, in units
    // The handle is one pixel thick at 16 pixels and a little stouter when there is room.
    const double grip = size <= 16 ? 1.0 : 1.4;
    const Box body{0.0, 4.0, 16.0, 15.0, 2.2};
    const Box handle{5.0, 1.0, 11.0, 6.0, 1.6};
    const Box hole{5.0 + grip, 1.0 + grip, 11.0 - grip, 6.0, std::max(0.0, 1.6 - grip)};
    const Rgb outline = pal::brown[0];

    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const double x = (px + 0.5) / unit, y = (py + 0.5) / unit;
            if (inside(body, x, y)) {
                Rgb col = pal::orange[2];
                if (y < body.y0 + 2.0) col = pal::orange[3];  // the lid catches the light
                if (y >= body.y1 - 2.0) col = pal::orange[1];
                const bool strap = (x >= 3.0 && x < 5.0) || (x >= 11.0 && x < 13.0);
                if (strap) col = y < body.y0 + 2.0 ? pal::brown[3] : pal::brown[2];
                const bool clasp = x >= 6.5 && x < 9.5 && y >= body.y0 + line && y < 7.0;
                if (clasp) col = y < 5.5 ? pal::yellow[4] : pal::yellow[2];
                if (!inside(body, x, y, line)) col = outline;
                c.set(px, py, col);
            } else if (inside(handle, x, y) && !inside(hole, x, y)) {
                c.set(px, py, inside(handle, x, y, line) ? pal::brown[2] : outline);
            }
        }
    }
    return c;
}

}  // namespace quindle::assets
