// The list of kept replays: one frame at the menus' pace, moved through as the menus are.
#include "online/replay_list.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "frontend/menus.h"
#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "frontend/text.h"
#include "game/screen.h"
#include "game/version.h"
#include "online/replay_viewer.h"

namespace quindle::online {

namespace {

constexpr int centred = -1;
constexpr int headingY = 286;
constexpr int firstRowY = 304;
constexpr int rowStep = 12;
constexpr int rowsShown = 11;  // down to 424, clear of the hint line
constexpr int hintY = 446;

// The columns, in characters of the font's 8-pixel advance.
constexpr size_t whenWidth = 21;  // "19 DEC 2026  09.15.42"
constexpr size_t resultWidth = 15;
constexpr size_t lengthWidth = 13;
constexpr size_t columnGap = 3;
constexpr size_t rowWidth = whenWidth + columnGap + resultWidth + columnGap + lengthWidth;
constexpr int rowX = (screenWidth - 8 * static_cast<int>(rowWidth)) / 2;

constexpr std::array<const char*, 12> monthNames{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string rightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string twoDigits(int value) {
    char text[12];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A file name in the characters the font draws: letters in upper case, digits and full stops;
// anything else a space.
std::string inFontCharacters(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
            out.push_back(c);
        } else {
            out.push_back(' ');
        }
    }
    return out;
}

bool fromOtherGame(const std::string& problem) {
    return problem.rfind("recorded by Quindle", 0) == 0 ||
           problem.rfind("a replay of format", 0) == 0;
}

std::tm localTime(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// The replay in the entry's file, or nothing with the entry marked for what is wrong. Only a
// regular file is opened, so a folder or a pipe named like a replay is never read, and no more
// is read than a replay can be.
std::optional<Replay> readReplayFile(Platform& p, ReplayListEntry& e) {
    e.state = ReplayState::Unreadable;
    if (!p.isRegularFile(e.file.path)) return std::nullopt;
    const auto bytes = p.readFile(e.file.path, maxReplayBytes + 1);
    if (!bytes) return std::nullopt;
    ReadReplay read = decodeReplay(bytes->data(), bytes->size(), gameVersion());
    if (!read.replay) {
        e.state = fromOtherGame(read.problem) ? ReplayState::OtherVersion : ReplayState::Damaged;
    }
    return std::move(read.replay);
}

}  // namespace

void readReplayEntry(Platform& p, ReplayListEntry& e) {
    const std::optional<Replay> read = readReplayFile(p, e);
    if (!read) return;
    int32_t outcome = RoundRunning;
    const std::string problem =
        playReplay(*read, [&outcome](int32_t, const NetSnapshot& after, const TickEffects&) {
            outcome = after.round.outcome;
        });
    if (!problem.empty()) {
        e.state = ReplayState::Damaged;
        return;
    }
    e.state = ReplayState::Sound;
    e.outcome = outcome;
    e.ticks = read->ticks();
    if (e.ticks > 0) {
        const TickInputs last = read->tick(e.ticks - 1);
        e.escapeAtEnd = {last[0].escape, last[1].escape};
    }
}

std::string replayResultText(const ReplayListEntry& e) {
    switch (e.state) {
        case ReplayState::Unread:
            return "";
        case ReplayState::Damaged:
            return "DAMAGED";
        case ReplayState::OtherVersion:
            return "OTHER VERSION";
        case ReplayState::Unreadable:
            return "CANNOT BE READ";
        case ReplayState::Sound:
            break;
    }
    const int own = e.file.name ? e.file.name->ownPlayer : 0;
    // The side names a player by: the one this game played is YOU, the other THEY; without a
    // side in the name, host (player 1) and guest (player 2).
    const auto who = [own](int player) -> std::string {
        if (own == 0) return player == 1 ? "HOST" : "GUEST";
        return player == own ? "YOU" : "THEY";
    };
    if (e.outcome == QuitByEscape) {
        if (e.escapeAtEnd[0] && e.escapeAtEnd[1]) return "BOTH LEFT";
        return who(e.escapeAtEnd[0] ? 1 : 2) + " LEFT";
    }
    const Banners banners = resultBanners(e.outcome, true);
    if (banners.p1 == BannerDraw) return "A DRAW";
    if (banners.p1 == NoBanner) return "NOT FINISHED";
    const int winner = banners.p1 == BannerWin ? 1 : 2;
    if (own == 0) return who(winner) + " WON";
    return winner == own ? "YOU WON" : "YOU LOST";
}

std::string replayLengthText(size_t ticks) {
    const size_t seconds = ticks / roundTickRate;
    if (seconds < 60) return std::to_string(seconds) + " S";
    return std::to_string(seconds / 60) + " MIN " + twoDigits(static_cast<int>(seconds % 60)) +
           " S";
}

std::string replayRowText(const ReplayListEntry& e, const std::tm& t) {
    std::string when;
    if (e.file.name) {
        when = twoDigits(t.tm_mday) + " " + monthNames[static_cast<size_t>(t.tm_mon) % 12] + " " +
               std::to_string(t.tm_year + 1900) + "  " + twoDigits(t.tm_hour) + "." +
               twoDigits(t.tm_min) + "." + twoDigits(t.tm_sec);
    } else {
        when = inFontCharacters(e.file.fileName);
    }
    const std::string gap(columnGap, ' ');
    std::string row = padded(when, whenWidth) + gap + padded(replayResultText(e), resultWidth);
    if (e.state == ReplayState::Sound)
        row += gap + rightAligned(replayLengthText(e.ticks), lengthWidth);
    // Trailing spaces draw nothing; the row is cut to its columns.
    row.resize(std::min(row.size(), rowWidth));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

namespace {

class ReplayList {
public:
    explicit ReplayList(Game& game) : game_(game), p_(game.platform) {}

    void run() {
        for (ReplayFolderEntry& file : listReplayFolder(game_.launch.replayFolder)) {
            ReplayListEntry entry;
            entry.file = std::move(file);
            entries_.push_back(std::move(entry));
        }
        lastMoveTime_ = p_.millisecs();
        p_.flushInput();
        for (;;) {
            readOneShown();
            const MenuKeys keys = readMenuKeys(p_, lastMoveTime_);
            const bool vertical = keys.direction == DirUp || keys.direction == DirDown;
            if (vertical) p_.playSound(game_.assets.menu);
            if (keys.select) p_.playSound(game_.assets.forward);
            if (keys.back) {
                p_.playSound(game_.assets.back);
                break;
            }
            move(keys.direction);
            if (keys.select && !entries_.empty()) watch(entries_[static_cast<size_t>(cursor_)]);
            draw();
            p_.presentFrame(Present::Paced);
        }
        resetDrawingState(p_);
        p_.flushInput();
    }

private:
    int count() const { return static_cast<int>(entries_.size()); }

    // Up and down as in the menus, wrapping at the ends; the rows shown follow the cursor.
    void move(int direction) {
        if (entries_.empty()) return;
        if (direction == DirUp) --cursor_;
        if (direction == DirDown) ++cursor_;
        if (cursor_ < 0) cursor_ = count() - 1;
        if (cursor_ > count() - 1) cursor_ = 0;
        if (cursor_ < first_) first_ = cursor_;
        if (cursor_ >= first_ + rowsShown) first_ = cursor_ - rowsShown + 1;
    }

    // Reading a file costs up to the whole of a replay: one row a frame, only rows shown.
    void readOneShown() {
        for (int i = first_; i < std::min(count(), first_ + rowsShown); ++i) {
            ReplayListEntry& e = entries_[static_cast<size_t>(i)];
            if (e.state != ReplayState::Unread) continue;
            readReplayEntry(p_, e);
            return;
        }
    }

    void watch(ReplayListEntry& e) {
        if (e.state == ReplayState::Unread) readReplayEntry(p_, e);
        if (e.state != ReplayState::Sound) return;
        // Read again: the file may have changed since the list read it.
        const std::optional<Replay> replay = readReplayFile(p_, e);
        if (!replay) return;
        e.state = ReplayState::Sound;
        p_.hidePointer();
        showReplay(game_, *replay, ReplayEnding::WaitForKey);
        p_.showPointer();
        resetDrawingState(p_);
        p_.flushInput();
        lastMoveTime_ = p_.millisecs();
    }

    void draw() {
        stepBackgroundDrift(game_);
        drawTitleBackdrop(game_, 1.0f);
        drawMenuNotice(game_);
        std::string heading = "REPLAYS";
        if (count() > rowsShown) {
            heading += "  " + std::to_string(cursor_ + 1) + " OF " + std::to_string(count());
        }
        drawMenuRow(game_, heading, centred, headingY, true);
        if (entries_.empty()) {
            drawMenuRow(game_, "NO REPLAYS YET", centred, firstRowY, false);
            drawMenuRow(game_, "ESC TO GO BACK", centred, hintY, true);
            return;
        }
        for (int i = first_; i < std::min(count(), first_ + rowsShown); ++i) {
            const ReplayListEntry& e = entries_[static_cast<size_t>(i)];
            const std::tm when = e.file.name ? localTime(e.file.name->endedAt) : std::tm{};
            drawMenuRow(game_, replayRowText(e, when), rowX, firstRowY + rowStep * (i - first_),
                        i == cursor_);
        }
        drawMenuRow(game_, "SPACE TO WATCH. ESC TO GO BACK", centred, hintY, true);
    }

    Game& game_;
    Platform& p_;
    std::vector<ReplayListEntry> entries_;
    int cursor_ = 0;
    int first_ = 0;
    int64_t lastMoveTime_ = 0;
};

}  // namespace

void runReplayList(Game& game) { ReplayList(game).run(); }

}  // namespace quindle::online
