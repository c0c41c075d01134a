// A small pixel-art drawing kit: an RGB canvas with a transparency bit per pixel and the few
// primitives the pictures are drawn with (rectangles, lines, polygons, ellipses, outlines).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quindle::assets {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

// Linear mix of two colours, t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);
// Luma (0..255) as a greyscale copy would show it.
int luma(Rgb c);

struct Point {
    double x, y;
};

// Every picture is drawn on a Canvas and written out with its transparent pixels set to the
// picture's mask colour, so a transparent pixel here is exactly what the game keys out.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    bool opaque(int x, int y) const { return inside(x, y) && solid_[index(x, y)] != 0; }
    Rgb at(int x, int y) const { return pixels_[index(x, y)]; }

    void set(int x, int y, Rgb c);  // clipped to the canvas
    void erase(int x, int y);       // back to transparent
    // Sets the pixel only where it is already opaque (painting details onto a shape).
    void paint(int x, int y, Rgb c);

    void fillRect(int x, int y, int w, int h, Rgb c);
    void frameRect(int x, int y, int w, int h, Rgb c);
    void hLine(int x0, int x1, int y, Rgb c);
    void vLine(int x, int y0, int y1, Rgb c);
    void line(int x0, int y0, int x1, int y1, Rgb c);

    // Calls visit for every pixel whose centre lies inside the polygon (pixels on a left or
    // top edge count, on a right or bottom edge not), so polygons that share an edge tile
    // without gaps or double pixels.
    void forPolygon(const std::vector<Point>& corners,
                    const std::function<void(int x, int y)>& visit) const;
    void fillPolygon(const std::vector<Point>& corners, Rgb c);
    void forEllipse(double cx, double cy, double rx, double ry,
                    const std::function<void(int x, int y)>& visit) const;
    void fillEllipse(double cx, double cy, double rx, double ry, Rgb c);

    // Copies the opaque pixels of src with its top-left corner at (x, y).
    void blit(const Canvas& src, int x, int y);
    // Copies the opaque pixels of src, each colour passed through map.
    void blitMapped(const Canvas& src, int x, int y, const std::function<Rgb(Rgb)>& map);
    Canvas crop(int x, int y, int w, int h) const;
    // An integer enlargement (every pixel becomes a factor x factor block).
    Canvas scaled(int factor) const;

    // Gives every transparent pixel that touches an opaque one colour c; with diagonal true the
    // four diagonal neighbours count as touching too.
    void outline(Rgb c, bool diagonal);
    // Colours the opaque pixels through map(x, y, colour).
    void recolour(const std::function<Rgb(int x, int y, Rgb c)>& map);

    // Row-major RGB bytes with transparent pixels replaced by mask.
    std::vector<uint8_t> rgbBytes(Rgb mask) const;
    // Number of opaque pixels whose colour is exactly c.
    int countOpaque(Rgb c) const;

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
    std::vector<uint8_t> solid_;
};

// Stable 32-bit hash of a position and a salt: the source of every "random" texture, so the
// pictures are the same on every run.
uint32_t hash3(int x, int y, uint32_t salt);

}  // namespace quindle::assets
