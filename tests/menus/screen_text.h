// Test helpers for the front end: frames recorded one by one, with scripted input between them,
// and the bitmap-font lines of a frame read back as text.
#pragma once

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "game/game.h"

namespace quindle::test {

struct Frame {
    std::vector<DrawCall> draws;
    std::vector<SoundCall> sounds;
    int64_t atMs = 0;
};

// Thrown from a frame hook to end a run once the frames of interest have been seen.
struct StopRun {};

// Records every presented frame (its draw and sound calls) and runs scripted actions after
// given frames: an action after frame k is what the game finds when it reads input in frame
// k + 1. Frames are counted from 1, from the moment the recorder is made.
class FrameRecorder {
public:
    explicit FrameRecorder(HeadlessPlatform& platform) {
        platform.drawLog().clear();
        platform.soundLog().clear();
        platform.onPresent([this](HeadlessPlatform& p, int) {
            Frame f;
            f.draws = std::move(p.drawLog());
            f.sounds = std::move(p.soundLog());
            f.atMs = p.now();
            p.drawLog().clear();
            p.soundLog().clear();
            frames_.push_back(std::move(f));
            auto it = actions_.find(static_cast<int>(frames_.size()));
            if (it == actions_.end()) return;
            auto todo = std::move(it->second);
            actions_.erase(it);
            for (auto& action : todo) action(p);
        });
    }

    void after(int frame, std::function<void(HeadlessPlatform&)> action) {
        actions_[frame].push_back(std::move(action));
    }
    // Pressed after frame k and released after frame k + 1: held during frame k + 1 only.
    void tap(int frame, int key) {
        after(frame, [key](HeadlessPlatform& p) { p.pressKey(key); });
        after(frame + 1, [key](HeadlessPlatform& p) { p.releaseKey(key); });
    }
    void hold(int fromFrame, int toFrame, int key) {
        after(fromFrame, [key](HeadlessPlatform& p) { p.setKeyHeld(key, true); });
        after(toFrame, [key](HeadlessPlatform& p) { p.setKeyHeld(key, false); });
    }
    void stopAfter(int frame) {
        after(frame, [](HeadlessPlatform&) { throw StopRun{}; });
    }

    int count() const { return static_cast<int>(frames_.size()); }
    const Frame& frame(int n) const { return frames_.at(static_cast<size_t>(n - 1)); }
    const std::vector<Frame>& frames() const { return frames_; }

private:
    std::vector<Frame> frames_;
    std::map<int, std::vector<std::function<void(HeadlessPlatform&)>>> actions_;
};

inline bool played(const Frame& f, SoundRef sound) {
    return std::any_of(f.sounds.begin(), f.sounds.end(), [&](const SoundCall& s) {
        return s.op == SoundCall::Play && s.sound == sound;
    });
}

inline int playCount(const Frame& f, SoundRef sound) {
    return static_cast<int>(std::count_if(
        f.sounds.begin(), f.sounds.end(),
        [&](const SoundCall& s) { return s.op == SoundCall::Play && s.sound == sound; }));
}

struct Glyph {
    int x, y;
    char ch;  // '0'..'9', 'A'..'Z', '.', or '\xA9' for the copyright picture
    int grey;
};

inline std::vector<Glyph> glyphs(const Frame& f, const AssetCatalogue& a) {
    std::vector<Glyph> out;
    for (const DrawCall& d : f.draws) {
        if (d.op != DrawCall::Image) continue;
        if (d.image == a.menufontsmall) {
            const char ch = d.frame < 10   ? static_cast<char>('0' + d.frame)
                            : d.frame < 36 ? static_cast<char>('A' + d.frame - 10)
                                           : '.';
            out.push_back({d.x, d.y, ch, d.r});
        } else if (d.image == a.copysign) {
            out.push_back({d.x, d.y, '\xA9', d.r});
        }
    }
    return out;
}

// The glyphs drawn at height y, read left to right on the 8-pixel grid of their leftmost
// glyph, gaps as spaces; "" when nothing is drawn there, "?" when a glyph is off that grid.
struct Line {
    int x = INT_MIN;
    std::string text;
    int grey = -1;
};

inline Line lineAt(const Frame& f, const AssetCatalogue& a, int y) {
    std::vector<Glyph> row;
    for (const Glyph& g : glyphs(f, a)) {
        if (g.y == y) row.push_back(g);
    }
    Line line;
    if (row.empty()) return line;
    line.x =
        std::min_element(row.begin(), row.end(), [](auto& l, auto& r) { return l.x < r.x; })->x;
    line.grey = row.front().grey;
    for (const Glyph& g : row) {
        if ((g.x - line.x) % 8 != 0) return {line.x, "?", line.grey};
        const size_t at = static_cast<size_t>((g.x - line.x) / 8);
        if (line.text.size() <= at) line.text.resize(at + 1, ' ');
        line.text[at] = g.ch;
    }
    return line;
}

inline std::string textAt(const Frame& f, const AssetCatalogue& a, int y) {
    return lineAt(f, a, y).text;
}

inline bool glyphAt(const Frame& f, const AssetCatalogue& a, int x, int y, char ch) {
    for (const Glyph& g : glyphs(f, a)) {
        if (g.x == x && g.y == y && g.ch == ch) return true;
    }
    return false;
}

// The last full-screen rectangle of a frame: the black overlay of the splash and the menus.
inline const DrawCall* overlayOf(const Frame& f) {
    for (auto it = f.draws.rbegin(); it != f.draws.rend(); ++it) {
        if (it->op == DrawCall::Rect && it->width == 640 && it->height == 480) return &*it;
    }
    return nullptr;
}

inline bool drewImage(const Frame& f, ImageRef image) {
    return std::any_of(f.draws.begin(), f.draws.end(), [&](const DrawCall& d) {
        return (d.op == DrawCall::Image || d.op == DrawCall::Tile) && d.image == image;
    });
}

}  // namespace quindle::test
