// The drawing kit's primitives; integer pixel rules chosen so shapes that share an edge meet.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quindle::assets {

// Draws shapes into a grid of colours with a parallel grid of opaque flags, and supplies the
// colour arithmetic and position hash used alongside it. Rectangles, lines, polygons, ellipses,
// copies and outlines all end in set, which does the clipping and marks the pixel opaque, so
// shapes may run over the canvas edge. paint and recolour change colours but leave the flags
// alone. The flag decides whether a pixel is copied, counted or exported as the mask colour.
Rgb mix(Rgb a, Rgb b, double t) {
    auto ch = [t](int u, int v) {
        return static_cast<uint8_t>(std::clamp(std::lround(u + (v - u) * t), 0L, 255L));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// The weights add up to 1000 and the 500 rounds to nearest, so white gives 255500 / 1000 = 255 and
// the result stays in 0..255.
int luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height),
      solid_(static_cast<size_t>(width) * height, 0) {}

void Canvas::set(int x, int y, Rgb c) {
    if (!inside(x, y)) return;
    pixels_[index(x, y)] = c;
    solid_[index(x, y)] = 1;
}

// Only the flag is cleared. The old colour stays in pixels_ and at() still returns it, so readers
// must check opaque first.
void Canvas::erase(int x, int y) {
    if (!inside(x, y)) return;
    solid_[index(x, y)] = 0;
}

void Canvas::paint(int x, int y, Rgb c) {
    if (opaque(x, y)) pixels_[index(x, y)] = c;
}

void Canvas::fillRect(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, c);
}

// hLine and vLine include both ends, hence the - 1: x = 10 and w = 5 cover columns 10 to 14.
void Canvas::frameRect(int x, int y, int w, int h, Rgb c) {
    hLine(x, x + w - 1, y, c);
    hLine(x, x + w - 1, y + h - 1, c);
    vLine(x, y, y + h - 1, c);
    vLine(x + w - 1, y, y + h - 1, c);
}

void Canvas::hLine(int x0, int x1, int y, Rgb c) {
    if (x0 > x1) std::swap(x0, x1);
    for (int x = x0; x <= x1; ++x) set(x, y, c);
}

void Canvas::vLine(int x, int y0, int y1, Rgb c) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) set(x, y, c);
}

// Bresenham's algorithm with dy held negative, so one error term serves every direction. From
// (0,0) to (3,1) err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
void Canvas::line(int x0, int y0, int x1, int y1, Rgb c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before both tests, since err changes in between; when both pass, the step is
        // diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::forPolygon(const std::vector<Point>& corners,
                        const std::function<void(int, int)>& visit) const {
    if (corners.size() < 3) return;
    double top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int yFirst = std::max(0, static_cast<int>(std::floor(top)));
    const int yLast = std::min(height_ - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = yFirst; y <= yLast; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < corners.size(); ++i) {
            Point a = corners[i], b = corners[(i + 1) % corners.size()];
            // A horizontal edge has no single crossing with a row and would divide by zero below.
            if (a.y == b.y) continue;
            // Running each edge from top to bottom makes two polygons that share it compute the
            // identical crossing, whichever way round their corners are listed.
            if (a.y > b.y) std::swap(a, b);
            // Half-open in y, so a corner lying exactly on the row centre counts for one of two
            // edges that continue through it, and the crossings stay paired.
            if (cy < a.y || cy >= b.y) continue;
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings are taken in pairs, the even-odd rule, so doubly covered areas of a
        // self-crossing outline stay empty. Crossings 2.5 and 5.5 give pixels 2 to 4; a neighbour
        // starting at 5.5 begins at pixel 5.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixel x is inside when left <= x + 0.5 < right.
            const int xFirst = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
            const int xLast =
                std::min(width_ - 1, static_cast<int>(std::ceil(crossings[i + 1] - 0.5)) - 1);
            for (int x = xFirst; x <= xLast; ++x) visit(x, y);
        }
    }
}

void Canvas::fillPolygon(const std::vector<Point>& corners, Rgb c) {
    forPolygon(corners, [&](int x, int y) { set(x, y, c); });
}

void Canvas::forEllipse(double cx, double cy, double rx, double ry,
                        const std::function<void(int, int)>& visit) const {
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - rx)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(cx + rx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ry)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(cy + ry)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            // The rim itself counts as inside, unlike a polygon's right and bottom edges. With
            // centre (2,2) and radii 2, pixel (0,0) gives 1.125 and is left out, while (1,0) gives
            // 0.625 and is visited.
            if (u * u + v * v <= 1.0) visit(x, y);
        }
    }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, Rgb c) {
    forEllipse(cx, cy, rx, ry, [&](int x, int y) { set(x, y, c); });
}

void Canvas::blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i)
            if (src.opaque(i, j)) set(x + i, y + j, src.at(i, j));
}

void Canvas::blitMapped(const Canvas& src, int x, int y, const std::function<Rgb(Rgb)>& map) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i)
            if (src.opaque(i, j)) set(x + i, y + j, map(src.at(i, j)));
}

// The rectangle may reach beyond the canvas: opaque is false there, so at is not called and those
// pixels stay transparent.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (opaque(x + i, y + j)) out.set(i, j, at(x + i, y + j));
    return out;
}

// Integer division maps each block back to its source pixel: with factor 3, output columns 3 to 5
// read column 1.
Canvas Canvas::scaled(int factor) const {
    Canvas out(width_ * factor, height_ * factor);
    for (int j = 0; j < out.height(); ++j)
        for (int i = 0; i < out.width(); ++i)
            if (opaque(i / factor, j / factor)) out.set(i, j, at(i / factor, j / factor));
    return out;
}

void Canvas::outline(Rgb c, bool diagonal) {
    // Marks are collected first and coloured in a second pass. Setting pixels during the scan
    // would make them opaque for the neighbours still to come, and the outline would spread.
    std::vector<uint8_t> grow(solid_.size(), 0);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (solid_[index(x, y)]) continue;
            bool touch =
                opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1);
            if (diagonal)
                touch = touch || opaque(x - 1, y - 1) || opaque(x + 1, y - 1) ||
                        opaque(x - 1, y + 1) || opaque(x + 1, y + 1);
            grow[index(x, y)] = touch;
        }
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (grow[index(x, y)]) set(x, y, c);
}

// Works in place in row order, so a map that reads this canvas sees earlier pixels already
// changed.
void Canvas::recolour(const std::function<Rgb(int, int, Rgb)>& map) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (solid_[index(x, y)]) pixels_[index(x, y)] = map(x, y, pixels_[index(x, y)]);
}

std::vector<uint8_t> Canvas::rgbBytes(Rgb mask) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels_.size() * 3);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgb c = solid_[i] ? pixels_[i] : mask;
        bytes.push_back(c.r);
        bytes.push_back(c.g);
        bytes.push_back(c.b);
    }
    return bytes;
}

int Canvas::countOpaque(Rgb c) const {
    int n = 0;
    for (size_t i = 0; i < pixels_.size(); ++i) n += solid_[i] && pixels_[i] == c;
    return n;
}

// Unsigned arithmetic lets the products wrap and gives negative coordinates a defined value. The
// shifts carry high bits down into the low ones, which multiplication alone cannot do. All-zero
// input hashes to 0.
uint32_t hash3(int x, int y, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

}  // namespace quindle::assets
