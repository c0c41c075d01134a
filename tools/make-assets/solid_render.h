// Renders small solids in the game's oblique view (rows to the right, columns down-right,
// layers up), so bags, icons and title letters share one projection and one light.
#pragma once

#include <functional>

#include "raster.h"

namespace quindle::assets {

// u runs along a row (screen right), v along a column (towards the viewer, screen down-right),
// h up. A cell of the hold is u 0..66, v 0..24, h 0..18.
struct Vec3 {
    double u = 0, v = 0, h = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
double dot(Vec3 a, Vec3 b);
double length(Vec3 a);

// screen x = x0 + scale * (u + slant * v), y = y0 + scale * (slant * v - h).
struct Projection {
    double x0 = 0, y0 = 18, scale = 1, slant = 1;
};

struct Solid {
    std::function<double(Vec3)> distance;  // negative inside
    Vec3 lo, hi;                           // bounds of the inside
};

struct Hit {
    Vec3 p;        // surface point
    Vec3 normal;   // outward, unit length
    double light;  // 0..1, from the game's one light (upper left, in front)
    int x, y;      // pixel
};

using Painter = std::function<Rgb(const Hit&)>;

// Paints every pixel of canvas where the solid is seen, colour chosen by paint.
void renderSolid(Canvas& canvas, const Projection& view, const Solid& solid, const Painter& paint);

// Shade index 0..4 into a ramp for a lit surface; dithered between shades on curved faces.
int shadeIndex(double light, int x, int y);

// Signed distances of simple shapes.
double boxDistance(Vec3 p, Vec3 lo, Vec3 hi, double radius);
double capsuleDistance(Vec3 p, Vec3 a, Vec3 b, double rv, double rh);

}  // namespace quindle::assets
