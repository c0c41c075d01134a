// Ray casting through the oblique view: along each pixel's line of sight the nearest point
// inside the solid is the one seen; its surface normal gives the shade.
#include "solid_render.h"

#include <algorithm>
#include <cmath>

namespace quindle::assets {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.u + b.u, a.v + b.v, a.h + b.h}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.u - b.u, a.v - b.v, a.h - b.h}; }
Vec3 operator*(Vec3 a, double s) { return {a.u * s, a.v * s, a.h * s}; }
double dot(Vec3 a, Vec3 b) { return a.u * b.u + a.v * b.v + a.h * b.h; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }

namespace {

const Vec3 lightDirection = [] {
    const Vec3 l{-0.3, 0.6, 1.0};
    return l * (1.0 / length(l));
}();

Vec3 normalAt(const Solid& solid, Vec3 p, double eps) {
    const double du = solid.distance(p + Vec3{eps, 0, 0}) - solid.distance(p - Vec3{eps, 0, 0});
    const double dv = solid.distance(p + Vec3{0, eps, 0}) - solid.distance(p - Vec3{0, eps, 0});
    const double dh = solid.distance(p + Vec3{0, 0, eps}) - solid.distance(p - Vec3{0, 0, eps});
    Vec3 n{du, dv, dh};
    const double len = length(n);
    return len > 0 ? n * (1.0 / len) : Vec3{0, 0, 1};
}

}  // namespace

void renderSolid(Canvas& canvas, const Projection& view, const Solid& solid, const Painter& paint) {
    const double step = 0.35;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const double sx = (x + 0.5 - view.x0) / view.scale;
            const double sy = (y + 0.5 - view.y0) / view.scale;
            // Along the line of sight u = sx - slant v and h = slant v - sy; keep v where both
            // stay inside the bounds.
            double vHi = solid.hi.v, vLo = solid.lo.v;
            vHi = std::min({vHi, (sx - solid.lo.u) / view.slant, (solid.hi.h + sy) / view.slant});
            vLo = std::max({vLo, (sx - solid.hi.u) / view.slant, (solid.lo.h + sy) / view.slant});
            if (vLo > vHi) continue;
            auto at = [&](double v) { return Vec3{sx - view.slant * v, v, view.slant * v - sy}; };
            double outside = vHi + step;  // nearer the viewer, known to be empty
            bool found = false;
            double inside = 0;
            for (double v = vHi; v >= vLo - 1e-9; v -= step) {
                if (solid.distance(at(v)) < 0) {
                    inside = v;
                    found = true;
                    break;
                }
                outside = v;
            }
            if (!found) continue;
            for (int i = 0; i < 12; ++i) {  // the surface lies between outside and inside
                const double mid = 0.5 * (outside + inside);
                if (solid.distance(at(mid)) < 0)
                    inside = mid;
                else
                    outside = mid;
            }
            Hit hit;
            hit.p = at(inside);
            hit.normal = normalAt(solid, hit.p, 0.3);
            hit.light = std::clamp(dot(hit.normal, lightDirection), 0.0, 1.0);
            hit.x = x;
            hit.y = y;
            canvas.set(x, y, paint(hit));
        }
    }
}

int shadeIndex(double light, int x, int y) {
    static constexpr double bayer[2][2] = {{-0.25, 0.25}, {0.5, 0.0}};
    const double level = light * 4.0 - 0.3 + bayer[y & 1][x & 1] * 0.5;
    return std::clamp(static_cast<int>(std::lround(level)), 0, 4);
}

double boxDistance(Vec3 p, Vec3 lo, Vec3 hi, double radius) {
    const Vec3 c = (lo + hi) * 0.5;
    const Vec3 half = (hi - lo) * 0.5;
    const Vec3 q{std::abs(p.u - c.u) - half.u + radius, std::abs(p.v - c.v) - half.v + radius,
                 std::abs(p.h - c.h) - half.h + radius};
    const Vec3 outer{std::max(q.u, 0.0), std::max(q.v, 0.0), std::max(q.h, 0.0)};
    return length(outer) + std::min(std::max({q.u, q.v, q.h}), 0.0) - radius;
}

double capsuleDistance(Vec3 p, Vec3 a, Vec3 b, double rv, double rh) {
    // A tube along u from a to b with an elliptical section rv x rh and rounded ends.
    const double t = std::clamp((p.u - a.u) / (b.u - a.u), 0.0, 1.0);
    const Vec3 axis = a + (b - a) * t;
    const Vec3 d = p - axis;
    const Vec3 scaled{d.u / rh, d.v / rv, d.h / rh};
    return (length(scaled) - 1.0) * std::min(rv, rh);
}

}  // namespace quindle::assets
