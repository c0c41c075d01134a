// The list of kept replays on the headless platform: each file of the folder is read into a row
// (its result from this player's side, its length) or marked for what is wrong with it, files
// the game never made included; the screen lists them newest first, moves and scrolls as the
// menus do, watches one through to its banners and a key, and goes back on Esc.
#include "online/replay_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "menus/screen_text.h"
#include "net_fixture.h"
#include "replay_folder_fixture.h"
#include "shell/command_line.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;
using online::ReplayListEntry;
using online::ReplayState;

// A folder with its replays folder made.
struct TempFolder : TempReplayFolder {
    TempFolder() { fs::create_directories(folder()); }
};

std::vector<uint8_t> encoded(const online::Replay& r, const std::string& version = gameVersion()) {
    return online::encodeReplay(r, version);
}

// A bot round played to its outcome.
online::Replay botReplay(uint32_t seed, int maxTicks = 20000) {
    const RecordedRound r = botRound(seed, maxTicks);
    return online::Replay::of(seed, r.start.round.tickParity, r.inputs);
}

// Nobody moves for `idle` ticks; then, when asked, the players given press Esc.
online::Replay idleReplay(size_t idle, bool p1Leaves, bool p2Leaves) {
    std::vector<TickInputs> ticks(idle);
    if (p1Leaves || p2Leaves) {
        TickInputs last{};
        last[0].escape = p1Leaves;
        last[1].escape = p2Leaves;
        ticks.push_back(last);
    }
    return online::Replay::of(7, 0, ticks);
}

ReplayListEntry entryFor(const std::string& fileName) {
    ReplayListEntry e;
    e.file.fileName = fileName;
    e.file.name = online::parseReplayFileName(fileName);
    return e;
}

ReplayListEntry read(Platform& p, const TempFolder& temp, const std::string& name) {
    ReplayListEntry e = entryFor(name);
    e.file.path = temp.folder() + name;
    online::readReplayEntry(p, e);
    return e;
}

TEST(ReplayList, ResultsAreToldFromTheSideTheNameGives) {
    struct Case {
        int ownPlayer;  // 0: a name from before the side was kept
        int32_t outcome;
        bool p1Esc, p2Esc;
        std::string text;
    };
    const Case cases[] = {
        {1, Player1PlaneArrived, false, false, "YOU WON"},
        {2, Player1PlaneArrived, false, false, "YOU LOST"},
        {1, Player2GridFull, false, false, "YOU WON"},
        {2, Player1OutOfEnergy, false, false, "YOU WON"},
        {1, Player1GridFull, false, false, "YOU LOST"},
        {2, BothPlanesArrived, false, false, "A DRAW"},
        {1, BothGridsFull, false, false, "A DRAW"},
        {1, QuitByEscape, true, false, "YOU LEFT"},
        {2, QuitByEscape, true, false, "THEY LEFT"},
        {2, QuitByEscape, false, true, "YOU LEFT"},
        {1, QuitByEscape, true, true, "BOTH LEFT"},
        {1, RoundRunning, false, false, "NOT FINISHED"},
        {0, Player2PlaneArrived, false, false, "GUEST WON"},
        {0, Player2OutOfEnergy, false, false, "HOST WON"},
        {0, QuitByEscape, false, true, "GUEST LEFT"},
        {0, BothGridsFull, false, false, "A DRAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.outcome));
        const std::string side = c.ownPlayer == 1 ? "-host" : c.ownPlayer == 2 ? "-guest" : "";
        ReplayListEntry e = entryFor("20261219-091500-round-1" + side + ".qrp");
        e.state = ReplayState::Sound;
        e.outcome = c.outcome;
        e.escapeAtEnd = {c.p1Esc, c.p2Esc};
        EXPECT_EQ(online::replayResultText(e), c.text);
    }
}

TEST(ReplayList, RowsKeepTheirColumnsInTheFontsCharacters) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 9;
    t.tm_hour = 8;
    t.tm_min = 5;
    t.tm_sec = 3;
    ReplayListEntry e = entryFor("20261209-080503-round-2-guest.qrp");
    e.state = ReplayState::Sound;
    e.outcome = Player2PlaneArrived;
    e.ticks = 1946;  // 97.3 s
    EXPECT_EQ(online::replayRowText(e, t),
              "09 DEC 2026  08.05.03   YOU WON              1 MIN 37 S");
    e.ticks = 59 * roundTickRate + 19;
    EXPECT_EQ(online::replayRowText(e, t),
              "09 DEC 2026  08.05.03   YOU WON                    59 S");
    e.state = ReplayState::Damaged;
    EXPECT_EQ(online::replayRowText(e, t), "09 DEC 2026  08.05.03   DAMAGED");
    e.state = ReplayState::Unread;
    EXPECT_EQ(online::replayRowText(e, t), "09 DEC 2026  08.05.03");
    // A name the game did not write shows as a name, in what the font draws, cut to its column.
    ReplayListEntry other = entryFor("my_round, final (2).qrp");
    other.state = ReplayState::OtherVersion;
    EXPECT_EQ(online::replayRowText(other, std::tm{}), "MY ROUND  FINAL  2 .Q   OTHER VERSION");
    EXPECT_EQ(online::replayLengthText(0), "0 S");
    EXPECT_EQ(online::replayLengthText(60 * roundTickRate), "1 MIN 00 S");
    EXPECT_EQ(online::replayLengthText(3725 * roundTickRate), "62 MIN 05 S");
}

TEST(ReplayList, EveryFileInTheFolderIsReadOrMarkedNeverTrusted) {
    TempFolder temp;
    TestGame tg;
    const online::Replay won = botReplay(3);
    std::vector<uint8_t> sound = encoded(won);
    temp.write("20261219-091500-round-1-host.qrp", sound);
    temp.write("20261219-091600-round-2-guest.qrp", encoded(idleReplay(30, true, false)));
    temp.write("20261219-091700-round-3-guest.qrp", encoded(idleReplay(30, false, false)));
    temp.write("empty.qrp", {});
    temp.write("cut.qrp", std::vector<uint8_t>(sound.begin(), sound.begin() + sound.size() / 2));
    std::vector<uint8_t> flipped = sound;
    flipped[flipped.size() / 3] ^= 0x04;
    temp.write("flipped.qrp", flipped);
    std::mt19937 random(5);
    std::vector<uint8_t> noise(5000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    temp.write("noise.qrp", noise);
    // The magic and the rest of a replay's start, then random bytes.
    std::vector<uint8_t> lookalike(sound.begin(), sound.begin() + 30);
    lookalike.insert(lookalike.end(), noise.begin(), noise.end());
    temp.write("lookalike.qrp", lookalike);
    // A round that ends before its last tick: the bots' round with idle ticks after it.
    online::Replay longer = won;
    longer.inputBytes.insert(longer.inputBytes.end(), 40, 0);
    temp.write("longer.qrp", encoded(longer));
    temp.write("other.qrp", encoded(won, "0.9.9"));
    // Larger than any replay: only its start is read.
    temp.write("huge.qrp", sound);
    fs::resize_file(temp.folder() + "huge.qrp", online::maxReplayBytes + 4096);
    fs::create_directories(temp.folder() + "folder.qrp");
    fs::create_symlink(temp.folder() + "nowhere", temp.folder() + "dangling.qrp");
    ASSERT_EQ(::mkfifo((temp.folder() + "pipe.qrp").c_str(), 0600), 0);

    struct Case {
        std::string name;
        ReplayState state;
        std::string result;
    };
    const Case cases[] = {
        {"20261219-091500-round-1-host.qrp", ReplayState::Sound, online::replayResultText([&] {
             ReplayListEntry e = entryFor("20261219-091500-round-1-host.qrp");
             e.state = ReplayState::Sound;
             e.outcome = botRound(3).outcome;
             return e;
         }())},
        {"20261219-091600-round-2-guest.qrp", ReplayState::Sound, "THEY LEFT"},
        {"20261219-091700-round-3-guest.qrp", ReplayState::Sound, "NOT FINISHED"},
        {"empty.qrp", ReplayState::Damaged, "DAMAGED"},
        {"cut.qrp", ReplayState::Damaged, "DAMAGED"},
        {"flipped.qrp", ReplayState::Damaged, "DAMAGED"},
        {"noise.qrp", ReplayState::Damaged, "DAMAGED"},
        {"lookalike.qrp", ReplayState::Damaged, "DAMAGED"},
        {"longer.qrp", ReplayState::Damaged, "DAMAGED"},
        {"other.qrp", ReplayState::OtherVersion, "OTHER VERSION"},
        {"huge.qrp", ReplayState::Damaged, "DAMAGED"},
        {"folder.qrp", ReplayState::Unreadable, "CANNOT BE READ"},
        {"dangling.qrp", ReplayState::Unreadable, "CANNOT BE READ"},
        {"pipe.qrp", ReplayState::Unreadable, "CANNOT BE READ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayListEntry e = read(tg.platform, temp, c.name);
        EXPECT_EQ(e.state, c.state);
        EXPECT_EQ(online::replayResultText(e), c.result);
    }
    const ReplayListEntry first = read(tg.platform, temp, "20261219-091500-round-1-host.qrp");
    EXPECT_EQ(first.ticks, won.ticks());
    EXPECT_EQ(first.outcome, botRound(3).outcome);
    EXPECT_NE(first.outcome, RoundRunning);
    EXPECT_EQ(read(tg.platform, temp, "20261219-091600-round-2-guest.qrp").ticks, 31u);
    // The whole folder listed: every entry there, the sound ones first as the newest.
    EXPECT_EQ(online::listReplayFolder(temp.folder()).size(), std::size(cases));
}

// An idle round played until both handlers' energy runs out: its outcome comes by itself.
online::Replay idleToItsEnd() {
    NetSnapshot s = online::startNetRound(11, 0);
    std::vector<TickInputs> ticks;
    while (s.round.outcome == RoundRunning && ticks.size() < 5000) {
        online::tickNetRound(s, TickInputs{});
        ticks.push_back(TickInputs{});
    }
    return online::Replay::of(11, 0, ticks);
}

class ReplayListScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tg.platform.openGraphics(640, 480, 0, 60));
        loadAssets(tg.game);
        tg.game.launch.replayFolder = temp.folder();
        rec = std::make_unique<FrameRecorder>(tg.platform);
        rec->stopAfter(6000);  // a list that never goes back fails instead of running on
    }
    bool run() {
        try {
            online::runReplayList(tg.game);
        } catch (const StopRun&) {
            return false;
        }
        return true;
    }
    std::string text(int frame, int y) const {
        return textAt(rec->frame(frame), tg.game.assets, y);
    }
    int grey(int frame, int y) const { return lineAt(rec->frame(frame), tg.game.assets, y).grey; }
    // The row drawn at y, as the list draws it (its columns from the left edge of the list).
    std::string row(int frame, int y) const {
        const Line line = lineAt(rec->frame(frame), tg.game.assets, y);
        return line.text.empty()
                   ? ""
                   : std::string(static_cast<size_t>((line.x - 100) / 8), ' ') + line.text;
    }

    // Esc leaves before the frame is shown: its sound is still in the platform's log.
    bool playedAfterTheLastFrame(SoundRef sound) {
        Frame rest;
        rest.sounds = tg.platform.soundLog();
        return played(rest, sound);
    }

    TempFolder temp;
    TestGame tg;
    std::unique_ptr<FrameRecorder> rec;
};

std::string nameAt(int minute, const std::string& side = "-host") {
    return "20261219-09" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
           "00-round-1" + side + ".qrp";
}

TEST_F(ReplayListScreen, NewestFirstMovedThroughAsTheMenusAreALongListScrolls) {
    // Fifteen replays a minute apart, the newest a damaged one.
    for (int m = 0; m < 14; ++m) {
        temp.write(nameAt(m),
                   encoded(idleReplay(static_cast<size_t>(20 * (m + 1)), m % 2 == 1, false)));
    }
    temp.write(nameAt(14), {1, 2, 3});
    rec->tap(20, vk::Down);     // 21: the second row
    rec->hold(30, 52, vk::Up);  // 31 back to the first, 41 wraps to the last, 51 one above it
    rec->tap(60, vk::Escape);   // 61: back
    ASSERT_TRUE(run());
    EXPECT_EQ(rec->count(), 60);  // Esc leaves before drawing its frame

    // One row read a frame: the eleven rows shown are all read by frame 11, the others not yet.
    EXPECT_EQ(text(12, 286), "REPLAYS  1 OF 15");
    const std::vector<int> ys = {304, 316, 328, 340, 352, 364, 376, 388, 400, 412, 424};
    EXPECT_NE(row(12, 304).find("DAMAGED"), std::string::npos) << row(12, 304);
    EXPECT_EQ(grey(12, 304), 255);
    for (size_t i = 1; i < ys.size(); ++i) {
        SCOPED_TRACE(i);
        const int m = 14 - static_cast<int>(i);
        const std::string result = m % 2 == 1 ? "YOU LEFT" : "NOT FINISHED";
        const std::string row12 = row(12, ys[i]);
        EXPECT_EQ(row12.substr(24, result.size()), result) << row12;
        EXPECT_EQ(row12.substr(row12.size() - 4),
                  (m + 1 < 10 ? " " : "") + std::to_string(m + 1) + " S");
        EXPECT_EQ(grey(12, ys[i]), 150);
    }
    EXPECT_EQ(text(12, 436), "");
    EXPECT_EQ(text(12, 446), "SPACE TO WATCH. ESC TO GO BACK");
    EXPECT_EQ(text(12, 465), "\xA9 VELMARO 2026");

    struct Step {
        int frame;
        std::string heading;
        int highlightedY;
        std::string firstRowEnds;  // the length at the end of the top row
    };
    const Step steps[] = {
        {21, "REPLAYS  2 OF 15", 316, ""},      {31, "REPLAYS  1 OF 15", 304, ""},
        {41, "REPLAYS  15 OF 15", 424, "11 S"},  // the oldest at the foot: rows 5 to 15 shown
        {51, "REPLAYS  14 OF 15", 412, "11 S"}, {60, "REPLAYS  14 OF 15", 412, "11 S"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.frame);
        EXPECT_EQ(text(st.frame, 286), st.heading);
        EXPECT_EQ(grey(st.frame, st.highlightedY), 255);
        for (int y : ys) {
            if (y != st.highlightedY) {
                EXPECT_EQ(grey(st.frame, y), 150) << y;
            }
        }
        if (!st.firstRowEnds.empty()) {
            const std::string top = row(st.frame, 304);
            EXPECT_EQ(top.substr(top.size() - st.firstRowEnds.size()), st.firstRowEnds) << top;
        }
    }
    // Rows that scrolled in were read as they came.
    EXPECT_NE(row(60, 424).find("1 S"), std::string::npos) << row(60, 424);
    std::set<int> moves;
    for (int f = 1; f <= rec->count(); ++f) {
        if (played(rec->frame(f), tg.game.assets.menu)) moves.insert(f);
    }
    EXPECT_EQ(moves, (std::set<int>{21, 31, 41, 51}));
    EXPECT_TRUE(playedAfterTheLastFrame(tg.game.assets.back));
}

TEST_F(ReplayListScreen, SelectWatchesAReplayToItsBannersAndAKeyThenEscGoesBack) {
    const online::Replay replay = idleToItsEnd();
    const int ticks = static_cast<int>(replay.ticks());
    temp.write(nameAt(5, "-guest"), encoded(replay));
    temp.write(nameAt(6), {});  // damaged: Select does nothing there
    rec->tap(3, vk::Space);     // 4: on the damaged row, nothing
    rec->tap(15, vk::Down);     // 16: the replay's row
    rec->tap(17, vk::Enter);    // 18: watched, its first frame shown in place of the list's
    // The round's ticks, one a frame, then its end waits; a key much later goes back.
    const int keyAfter = 18 + ticks + 200;
    rec->tap(keyAfter, vk::Space);
    rec->tap(keyAfter + 10, vk::Escape);
    ASSERT_TRUE(run());

    EXPECT_EQ(text(4, 286), "REPLAYS");
    EXPECT_EQ(grey(4, 304), 255);
    EXPECT_EQ(text(4, 4), "");
    const std::string row16 = row(16, 316);
    EXPECT_NE(row16.find("YOU WON"), std::string::npos) << row16;
    EXPECT_EQ(grey(16, 316), 255);
    int32_t outcome = RoundRunning;
    online::playReplay(replay, [&](int32_t, const NetSnapshot& s, const TickEffects&) {
        outcome = s.round.outcome;
    });
    const Banners banners = resultBanners(outcome, true);
    ASSERT_EQ(banners.p2, BannerWin);  // the guest, this game

    const AssetCatalogue& a = tg.game.assets;
    // The viewer from frame 18 to the key, ten seconds after the round's end: it waited.
    int bannerFrames = 0;
    for (int f = 18; f <= keyAfter; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(text(f, 4), "REPLAY");
        ASSERT_EQ(text(f, 16), "ESC TO LEAVE");
        bool banner = false;
        for (const DrawCall& d : rec->frame(f).draws) {
            banner |= d.op == DrawCall::Image && d.image == a.winlose;
        }
        // No banner while the round runs; from its last tick on, the banners.
        EXPECT_EQ(banner, f >= 18 + ticks - 1) << "frame " << f;
        bannerFrames += banner ? 1 : 0;
    }
    EXPECT_GE(bannerFrames, 200);
    bool bannerAtEnd = false;
    for (const DrawCall& d : rec->frame(keyAfter).draws) {
        bannerAtEnd |= d.op == DrawCall::Image && d.image == a.winlose && d.frame == banners.p2;
    }
    EXPECT_TRUE(bannerAtEnd);
    // Back on the list, on the row watched; then Esc.
    EXPECT_EQ(text(keyAfter + 2, 286), "REPLAYS");
    EXPECT_EQ(grey(keyAfter + 2, 316), 255);
    EXPECT_EQ(rec->count(), keyAfter + 10);
    EXPECT_TRUE(playedAfterTheLastFrame(a.back));
}

TEST_F(ReplayListScreen, AnEmptyFolderSaysSo) {
    fs::remove_all(temp.folder());
    rec->tap(5, vk::Space);
    rec->tap(10, vk::Escape);
    ASSERT_TRUE(run());
    EXPECT_EQ(text(6, 286), "REPLAYS");
    EXPECT_EQ(text(6, 304), "NO REPLAYS YET");
    EXPECT_EQ(text(6, 446), "ESC TO GO BACK");
}

}  // namespace
}  // namespace quindle::test
