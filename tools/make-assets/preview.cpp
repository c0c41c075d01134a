// Contact sheets and screen mock-ups for looking at the art; nothing here reaches the game.
#include "preview.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include "bitmap_fonts.h"
#include "catalogue.h"
#include "png_writer.h"

namespace quindle::assets {

namespace {

constexpr Rgb sheetBack{52, 52, 58};
constexpr Rgb checkLight{150, 150, 156};
constexpr Rgb checkDark{110, 110, 118};
constexpr Rgb gridColour{255, 60, 200};
constexpr Rgb labelColour{240, 240, 240};
// Sheets are opaque everywhere, so any key that appears nowhere will do.
constexpr Rgb sheetKey{1, 2, 3};

// One picture with its cell layout. The job is held by address, so the job list must outlive the
// strips. Cell sizes are already resolved here and never 0 for a picture that has pixels.
struct Strip {
    const PictureJob* job;
    Canvas picture;
    int cellWidth, cellHeight, cells;
};

// Cells are numbered row by row from the top left. In a picture 96 wide with cells 24 wide, across
// is 4, so k = 5 is column 1 of row 1 and the crop starts at x = 24. A cell must not be wider than
// its picture, or across would be 0.
Canvas frameOf(const Strip& s, int k) {
    const int across = s.picture.width() / s.cellWidth;
    return s.picture.crop(k % across * s.cellWidth, k / across * s.cellHeight, s.cellWidth,
                          s.cellHeight);
}

std::string upper(std::string s) {
    // toupper is undefined for negative values, hence the detour through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void label(Canvas& sheet, const std::string& text, int x, int y) {
    Canvas t = textLine(Face::Small, text, 1, labelColour).scaled(2);
    sheet.blit(t, x, y);
}

// Replaces each colour by its brightness, which shows whether shapes and players can still be told
// apart without hue.
Canvas greyCopy(const Canvas& c) {
    Canvas g = c;
    g.recolour([](int, int, Rgb p) {
        const auto l = static_cast<uint8_t>(luma(p));
        return Rgb{l, l, l};
    });
    return g;
}

Canvas contactSheet(const std::vector<Strip>& strips) {
    constexpr int sheetWidth = 1400, margin = 16;
    // First pass measures, second draws.
    auto layout = [&](Canvas* sheet) {
        int y = margin;
        for (const Strip& s : strips) {
            // Small cells are enlarged to at most six times and large ones stay at actual size: 24
            // pixels gives 600 / 24 = 25, cut to 6; 180 gives 3; 640 gives 0, raised to 1.
            const int zoom = std::clamp(600 / std::max(s.cellWidth, s.cellHeight), 1, 6);
            const int cw = s.cellWidth * zoom, ch = s.cellHeight * zoom;
            // The extra pixel is the grid line. Cells of 24 at zoom 6 are 144 wide, so 1368 / 145
            // puts 9 in a row. A cell too wide for the sheet still gets a row to itself.
            const int perRow = std::max(1, (sheetWidth - 2 * margin) / (cw + 1));
            if (sheet)
                label(*sheet,
                      upper(s.job->name) + "  " + std::to_string(s.picture.width()) + "X" +
                          std::to_string(s.picture.height()) + "  CELLS " +
                          std::to_string(s.cells) + "  ZOOM " + std::to_string(zoom),
                      margin, y);
            y += 20;
            for (int k = 0; k < s.cells; ++k) {
                const int x0 = margin + (k % perRow) * (cw + 1);
                const int y0 = y + (k / perRow) * (ch + 1);
                // The measuring pass has no sheet to draw on. Anything that moves y must stay
                // outside such checks, or the two passes would disagree about the height.
                if (!sheet) continue;
                // The chequered ground shows through wherever the picture is transparent, setting
                // holes apart from dark pixels.
                for (int j = 0; j < ch; ++j)
                    for (int i = 0; i < cw; ++i)
                        sheet->set(x0 + i, y0 + j, ((i / 8 + j / 8) & 1) ? checkDark : checkLight);
                sheet->blit(frameOf(s, k).scaled(zoom), x0, y0);
                // The frame lies one pixel outside the cell, so neighbouring cells share a line:
                // the right edge of one, at x0 + cw, is the left edge of the next.
                sheet->frameRect(x0 - 1, y0 - 1, cw + 2, ch + 2, gridColour);
            }
            // Rounds up, so a part-filled last row gets its space: 10 cells at 9 a row give 18 / 9
            // = 2 rows.
            const int rows = (s.cells + perRow - 1) / perRow;
            y += rows * (ch + 1) + margin + 4;
        }
        return y;
    };
    const int height = layout(nullptr);
    Canvas sheet(sheetWidth, height);
    sheet.fillRect(0, 0, sheetWidth, height, sheetBack);
    layout(&sheet);
    return sheet;
}

// --- screen mock-ups: the pictures drawn the way the game draws them ---

struct Screen {
    Canvas pixels{640, 480};
    // The first row that is not drawn. A mock-up may lower it for one picture and must then set it
    // back.
    int clipBottom = 480;
    // Filling the screen makes every pixel opaque, which gives partly transparent drawing
    // something to blend with.
    Screen() { pixels.fillRect(0, 0, 640, 480, {1, 1, 1}); }

    // Later drawing covers earlier drawing, so the order of calls is the depth order. Pixels off
    // the screen are skipped one by one, so pictures may hang over any edge.
    void draw(const Canvas& img, int x, int y, double alpha = 1.0, Rgb tint = {255, 255, 255}) {
        for (int j = 0; j < img.height(); ++j) {
            for (int i = 0; i < img.width(); ++i) {
                if (!img.opaque(i, j)) continue;
                const int sx = x + i, sy = y + j;
                if (sx < 0 || sy < 0 || sx >= 640 || sy >= clipBottom) continue;
                Rgb c = img.at(i, j);
                // The tint scales each channel: 255 leaves it alone, and 150 turns 200 into 200 *
                // 150 / 255 = 117.
                c = {static_cast<uint8_t>(c.r * tint.r / 255),
                     static_cast<uint8_t>(c.g * tint.g / 255),
                     static_cast<uint8_t>(c.b * tint.b / 255)};
                pixels.set(sx, sy, mix(pixels.at(sx, sy), c, alpha));
            }
        }
    }
    void tile(const Canvas& img, int ox, int oy, Rgb tint) {
        const int w = img.width(), h = img.height();
        // Brings the start into -w..-1 for any offset, so the first tile always reaches over the
        // left edge. The second remainder is needed because % keeps the sign in C++. With w = 64,
        // an offset of 13 starts at -51 and one of -21 at -21.
        const int sx = ((ox % w) + w) % w - w, sy = ((oy % h) + h) % h - h;
        for (int y = sy; y < 480; y += h)
            for (int x = sx; x < 640; x += w) draw(img, x, y, 1.0, tint);
    }
};

// Looks pictures up by job name and composes whole screens from their cells. It keeps pointers
// into the strips it was given, so that vector must outlive it and must not grow meanwhile.
class Mockups {
public:
    explicit Mockups(const std::vector<Strip>& strips) {
        for (const Strip& s : strips) byName_[s.job->name] = &s;
    }

    // An unknown name throws from at(), so renaming a picture in the catalogue means changing the
    // mock-ups too.
    Canvas frame(const std::string& name, int k) const { return frameOf(*byName_.at(name), k); }

    // The game's bitmap text: 8-pixel advance, x -1 centres; '@' stands for the copyright sign.
    void text(Screen& s, const std::string& line, int x, int y, Rgb tint = {255, 255, 255}) const {
        int offset = 0;
        // "SINGLE PLAYER" has 13 characters, 104 pixels, and so starts at 268.
        if (x == -1) offset = (640 - 8 * static_cast<int>(line.size())) / 2;
        for (unsigned char c : line) {
            // Digits take cells 0 to 9 and capitals follow: 'A' is 65 - 55 = 10 and 'Z' is 35. A
            // space gives -23, draws nothing and still advances.
            int cell = c >= '0' && c <= '9' ? c - 48 : c - 55;
            if (cell >= 0 && cell <= 36)
                s.draw(frame("menufontsmall", cell), x + offset, y, 1.0, tint);
            if (c == '.') s.draw(frame("menufontsmall", 36), x + offset, y, 1.0, tint);
            if (c == '@') s.draw(frame("copysign", 0), x + offset, y, 1.0, tint);
            offset += 8;
        }
    }

    void panel(Screen& s, int player, bool single, int score, int level, int energy,
               int kind) const {
        // A single player's panel sits 80 pixels lower and player 2's 216 lower; f picks the
        // second player's set of labels. The same distances appear as bases 40 and 108 in grid and
        // heldBag, which double them.
        const int shift = single ? 80 : 0;
        const int dy = player == 2 ? 216 : 0;
        const int f = player == 2 ? 4 : 0;
        s.draw(frame("hudtext", f + 0), 24, 69 + shift + dy);
        if (single) {
            s.draw(frame("hudtext", 1), 572, 149);
            // Always two digits, so level 7 reads 07. From 100 on, the tens would run past the
            // digit cells.
            s.draw(frame("menufont", level / 10), 584, 159);
            s.draw(frame("menufont", level % 10), 594, 159);
        }
        s.draw(frame("hudtext", f + 2), 24, 235 + shift + dy);
        s.draw(frame("hudtext", f + 3), 572, 235 + shift + dy);
        // The last four decimal digits with leading zeros: 88 shows as 0088, and anything above
        // 9999 loses its front digits.
        const int digits[4] = {score / 1000 % 10, score / 100 % 10, score / 10 % 10, score % 10};
        for (int i = 1; i <= 4; ++i)
            s.draw(frame("menufont", digits[i - 1]), 16 + 10 * i, 79 + shift + dy);
        // The bar is built from copies one pixel apart, two per unit of energy: 35 makes 70
        // copies, at x = 12 to 81.
        for (int i = 1; i <= 2 * energy; ++i)
            s.draw(frame("energy", player - 1), 11 + i, 248 + shift + dy);
        s.draw(frame("weights", kind), 554, 248 + shift + dy);
    }

    // cells: (row, column, layer, frame) in drawing order.
    void grid(Screen& s, int base, std::vector<std::array<int, 4>> cells) const {
        // Sorts by row, then column, then layer, so later cells cover earlier ones and callers may
        // list them in any order. The weights hold only while layers stay below 5 and columns
        // below 4; beyond that one would spill into the next. The list is taken by value, so the
        // caller's order is untouched.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return 20 * a[0] + 5 * a[1] + a[2] < 20 * b[0] + 5 * b[1] + b[2];
        });
        for (const auto& c : cells) {
            // A row steps 70 pixels left, a column 24 right and 24 down, and a layer 18 up. Row 1,
            // column 2, layer 1 at base 0 lands on x = 344, y = 170.
            const int x = 366 - 70 * c[0] + 24 * c[1];
            const int y = 2 * base + 140 + 24 * c[1] - 18 * c[2];
            const double alpha = c[3] == 8 ? 0.5 : (c[3] == 10 || c[3] == 11) ? 0.6 : 1.0;
            s.draw(frame("bags", c[3]), x, y, alpha);
        }
    }

    void heldBag(Screen& s, int player, int base, int column, int layer, int kind) const {
        // This is the grid formula for row 4: 366 - 280 = 86, so the held bag lines up with the
        // columns on the board.
        const int x = 86 + 24 * column;
        // The first picture stays at floor level whatever the layer, and the bag drawn after it
        // rises by 18 pixels a layer.
        s.draw(frame("bags", player == 1 ? 11 : 10), x, 2 * base + 140 + 24 * column,
               player == 1 ? 0.9 : 0.6);
        s.draw(frame("bags", kind), x, 2 * base + 140 + 24 * column - 18 * layer);
    }

    Canvas battle() const {
        Screen s;
        s.tile(frame("tilebag", 0), 13, 7, {150, 150, 150});
        s.draw(frame("game", 0), 0, 0);
        panel(s, 1, false, 1234, 0, 35, 2);
        grid(s, 0,
             {{0, 0, 0, 0},
              {0, 0, 1, 0},
              {0, 1, 0, 1},
              {0, 2, 0, 2},
              {0, 3, 0, 3},
              {1, 0, 0, 4},
              {1, 1, 0, 5},
              {0, 0, 2, 6},
              {2, 0, 0, 8},
              {2, 1, 0, 8},
              {0, 1, 1, 3},
              {1, 3, 0, 0},
              {2, 3, 2, 2},
              {2, 3, 0, 11}});
        heldBag(s, 1, 0, 1, 2, 4);
        panel(s, 2, false, 88, 0, 12, 6);
        s.draw(frame("planes", 0), 2 * 120, 241);
        s.draw(frame("planes", 1), 2 * 200, 247);
        // Drawn after the bags and mostly see-through, so they remain visible behind it.
        s.draw(frame("front", 0), 260, 168, 0.3);
        grid(s, 108,
             {{0, 0, 0, 5},
              {0, 1, 0, 5},
              {0, 2, 0, 5},
              {0, 3, 0, 1},
              {1, 0, 0, 0},
              {1, 1, 0, 2},
              {0, 0, 1, 3},
              {0, 0, 2, 4},
              {0, 0, 3, 2},
              {0, 0, 4, 1},
              {3, 0, 0, 3},
              {3, 1, 0, 4},
              {3, 1, 1, 5},
              {1, 2, 0, 10}});
        heldBag(s, 2, 108, 3, 0, 6);
        s.draw(frame("front", 1), 260, 384, 0.3);
        s.draw(frame("titlesmall", 0), 201, 7);
        return s.pixels;
    }

    Canvas single() const {
        Screen s;
        s.tile(frame("tilebag", 0), -21, 40, {150, 150, 150});
        // Cuts the board picture off at row 345 only; the panel and the bags after it need the
        // full height again.
        s.clipBottom = 345;
        s.draw(frame("game", 0), 0, 80);
        s.clipBottom = 480;
        panel(s, 1, true, 40, 7, 20, 3);
        std::vector<std::array<int, 4>> cells;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                for (int z = 0; z < (r * 3 + c * 5) % 4; ++z)
                    cells.push_back({r, c, z, (r + 2 * c + z) % 6});
        grid(s, 40, cells);
        heldBag(s, 1, 40, 3, 0, 1);
        s.draw(frame("front", 0), 260, 248, 0.3);
        s.draw(frame("titlesmall", 0), 201, 32);
        // The high-score name row as the end of a round shows it.
        s.draw(frame("winlose", 7), 222, 170);
        s.draw(frame("menufont", 'Q' - 55), 297, 222);
        s.draw(frame("menufont", 'D' - 55), 312, 222);
        s.draw(frame("menufont", 36), 327, 222);
        return s.pixels;
    }

    Canvas title() const {
        Screen s;
        s.tile(frame("tilebag", 0), 5, 9, {255, 255, 255});
        s.draw(frame("title", 0), 38, 126);
        text(s, "SINGLE PLAYER", -1, 334);
        // The dimmed lines stand against the one at full brightness above.
        text(s, "TWO PLAYER BATTLE", -1, 346, {150, 150, 150});
        text(s, "OPTIONS", -1, 358, {150, 150, 150});
        text(s, "BACK", -1, 382, {150, 150, 150});
        text(s, "@ 2025 VELMARO", -1, 465);
        return s.pixels;
    }

    Canvas records() const {
        Screen s;
        s.tile(frame("tilebag", 0), 5, 9, {255, 255, 255});
        s.draw(frame("title", 0), 38, 126);
        s.draw(frame("records", 0), 190, 270);
        const int xs[6] = {201, 245, 289, 333, 377, 421};
        const int ys[4] = {289, 320, 351, 382};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 6; ++k) {
                // Made-up values from 0 to 10, so both one-digit and two-digit numbers appear. A
                // single digit moves right by 4, half a character, to stay centred in its column.
                const int v = (r * 7 + k * 3) % 11;
                text(s, std::to_string(v), v >= 10 ? xs[k] : xs[k] + 4, ys[r]);
            }
        text(s, "WON 3", 370, 408);
        text(s, "17", 311, 416);
        text(s, "41 PERCENT", -1, 440);
        text(s, "@ 2025 VELMARO", -1, 465);
        return s.pixels;
    }

    Canvas splashAndPause() const {
        Screen s;
        s.draw(frame("velmaro", 0), 200, 170);
        Screen p;
        p.draw(frame("winlose", 4), 223, 232);
        p.draw(frame("titlesmall", 0), 201, 177);
        // Two full screens stacked: the splash on top, the pause screen from row 480 down.
        Canvas both(640, 960);
        both.blit(s.pixels, 0, 0);
        both.blit(p.pixels, 0, 480);
        return both;
    }

    Canvas banners() const {
        Screen s;
        s.tile(frame("tilebag", 0), 0, 0, {150, 150, 150});
        s.draw(frame("game", 0), 0, 0);
        s.draw(frame("winlose", 0), 222, 90);
        s.draw(frame("winlose", 1), 222, 306);
        s.draw(frame("winlose", 5), 222, 150);
        s.draw(frame("winlose", 6), 222, 366);
        s.draw(frame("menufont", 'A' - 55), 297, 122);
        s.draw(frame("menufont", 'W' - 55), 312, 122);
        s.draw(frame("menufont", 'M' - 55), 327, 122);
        return s.pixels;
    }

private:
    std::map<std::string, const Strip*> byName_;
};

Canvas screenSheet(const std::vector<Strip>& strips) {
    Mockups m(strips);
    const Canvas shots[] = {m.battle(), m.single(), m.title(), m.records(), m.banners()};
    const Canvas tall = m.splashAndPause();
    Canvas sheet(640 * 3 + 4 * 8, 960 + 3 * 8);
    sheet.fillRect(0, 0, sheet.width(), sheet.height(), sheetBack);
    // Three columns, with 8 pixels between screens and around the edge. Shot 4 falls in column 1
    // of row 1, at (656, 496).
    for (int i = 0; i < 5; ++i) sheet.blit(shots[i], 8 + (i % 3) * 648, 8 + (i / 3) * 488);
    // The sixth place takes only the splash half; the pause half appears in the separate file that
    // writePreview saves.
    sheet.blit(tall.crop(0, 0, 640, 480), 8 + 2 * 648, 8 + 488);
    return sheet;
}

}  // namespace

bool writePreview(const std::string& dir, std::string& error) {
    std::vector<Strip> strips;
    strips.reserve(pictureJobs().size());
    for (const PictureJob& job : pictureJobs()) {
        Canvas picture = job.draw();
        // A cell size of 0 in a job means the whole picture. Both sizes are read before the
        // picture is moved into its strip.
        const int cw = job.cellWidth ? job.cellWidth : picture.width();
        const int ch = job.cellHeight ? job.cellHeight : picture.height();
        strips.push_back({&job, std::move(picture), cw, ch, job.cells});
    }
    const Canvas sheet = contactSheet(strips);
    const Canvas screens = screenSheet(strips);
    Mockups m(strips);
    const Canvas pause = m.splashAndPause();
    // Stops at the first sheet that fails, so error describes that one; sheets written before it
    // stay in the folder.
    return writePng(dir + "/contact-sheet.png", sheet, sheetKey, error) &&
           writePng(dir + "/contact-sheet-grey.png", greyCopy(sheet), sheetKey, error) &&
           writePng(dir + "/screens.png", screens, sheetKey, error) &&
           writePng(dir + "/screens-grey.png", greyCopy(screens), sheetKey, error) &&
           writePng(dir + "/splash-pause.png", pause, sheetKey, error);
}

}  // namespace quindle::assets
