// A day of virtual time on the headless platform: a single-player round with endless energy
// and a random player, and the title screen left alone. The schedules must not drift, counters
// must not run away, and the heap must stay flat.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (g++ ships no header for it): the bytes its allocator hands out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "game/bag_grid.h"
#include "player/cues.h"
#include "save/save_data.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

constexpr int64_t hourMs = 3600LL * 1000;

// A day in the normal build; the sanitizer build runs the same code some ten times slower, so
// it takes three hours of it. QUINDLE_LONGRUN_HOURS overrides both for a manual run.
int64_t runHours() {
    if (const char* hours = std::getenv("QUINDLE_LONGRUN_HOURS")) return std::atoll(hours);
#if defined(__SANITIZE_ADDRESS__)
    return 3;
#else
    return 24;
#endif
}

// Bytes the program holds on the heap right now.
int64_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

// Growth of the heap between the end of the first hour and the end of the run that still
// counts as flat: room for a vector that doubles once, nothing that grows with time.
constexpr int64_t flatHeapSlack = 64 * 1024;

HeadlessOptions longRunOptions(int64_t hours) {
    HeadlessOptions o = TestGame::defaultOptions();
    o.renderPixels = false;  // the draw log says what each frame draws; pixels would take hours
    o.virtualTimeLimitMs = (hours + 1) * hourMs;
    return o;
}

int occupiedCells(const BagGrid& grid) {
    int n = 0;
    for (int cell = 1; cell <= gridCells; ++cell) n += isOccupied(grid[cell]) ? 1 : 0;
    return n;
}

int ordinaryKinds(const BagGrid& grid) {
    std::set<int32_t> kinds;
    for (int cell = 1; cell <= gridCells; ++cell)
        if (grid[cell] >= 0 && grid[cell] <= 5) kinds.insert(grid[cell]);
    return static_cast<int>(kinds.size());
}

int endProgramStatus(TestGame& t) {
    try {
        runGame(t.game);
    } catch (const ProgramEnded& e) {
        return e.status;
    }
}

// A random player at the cursor keys: directions held for a random while, and throws. It
// throws only while a throw cannot end the round, so the round goes on for the whole day: not
// when the bag would fill the last cell of the hold, and from level 20 (where every bag clears
// a whole kind, and an empty hold wins) only while three kinds or more are left. Once neither
// holds it only walks, with the energy kept full, till the day is out.
class RandomPlayer {
public:
    void play(Game& game, HeadlessPlatform& hp) {
        if (hp.now() >= nextChange_) {
            for (int key : {vk::Left, vk::Right, vk::Up, vk::Down}) hp.setKeyHeld(key, false);
            const int held = static_cast<int>(random_() % 6);  // 0..3 one key, 4 two, 5 none
            if (held < 4) hp.setKeyHeld(vk::Left + held, true);
            if (held == 4) {
                hp.setKeyHeld(random_() % 2 ? vk::Left : vk::Right, true);
                hp.setKeyHeld(random_() % 2 ? vk::Up : vk::Down, true);
            }
            nextChange_ = hp.now() + 50 + static_cast<int64_t>(random_() % 600);
        }
        const BagGrid& grid = game.grid(1);
        const PlayerState& ps = game.player(1);
        const bool safe = occupiedCells(grid) < gridCells - 1 && (ps.level < 20 || ordinaryKinds(grid) >= 3);
        if (safe && random_() % 8 == 0) {
            hp.addKeyHits(vk::RightCtrl, 1);
            ++throwsPressed;
        }
    }

    int64_t throwsPressed = 0;

private:
    std::mt19937 random_{20261218};
    int64_t nextChange_ = 0;
};

// A whole single-player round of a day, music on, mixed as the audio device would.
TEST(LongRun, RoundOfADayWithEndlessEnergyAndRandomInput) {
    const int64_t hours = runHours();
    TestGame t(longRunOptions(hours));
    HeadlessPlatform& hp = t.platform;
    Game& game = t.game;
    game.endlessEnergy = 1;

    hp.queueAnswer(0);  // a window
    hp.at(12000, [](HeadlessPlatform& p) { p.pressKey(vk::Space); });  // title -> main menu
    hp.at(12500, [](HeadlessPlatform& p) { p.pressKey(vk::Space); });  // SINGLE PLAYER

    RandomPlayer player;
    int64_t roundStart = -1, roundPresents = 0, offSchedule = 0, endedAt = -1;
    int64_t heapAfterFirstHour = -1, heapAtEnd = -1;
    int64_t throws = 0, landings = 0, combos = 0, mixedFrames = 0;
    int32_t endedWith = 0, maxLevel = 0;
    std::vector<int16_t> scratch;
    bool quitting = false;

    hp.onPresent([&](HeadlessPlatform& p, int) {
        // The audio device: what has played by now is mixed, so finished voices go.
        const int64_t due = p.now() * HeadlessPlatform::mixRate / 1000;
        if (due > mixedFrames) {
            const int frames = static_cast<int>(due - mixedFrames);
            scratch.resize(static_cast<size_t>(frames) * 2);
            p.mix(scratch.data(), frames);
            mixedFrames = due;
        }
        // The cues heard since the last frame, by their sounds.
        for (const SoundCall& call : p.soundLog()) {
            if (call.op != SoundCall::Play) continue;
            const std::string path = p.soundPath(call.sound);
            throws += path == "Audio/throw.ogg";
            landings += path == "Audio/land.ogg";
            combos += path == "Audio/combo.ogg";
        }
        const bool inRound = game.roundTicker != 0 && game.round.fadeState == FadeIn && !quitting;
        p.clearLogs();
        if (!inRound) return;

        // One pass of the round loop per tick: frame k of the round is shown 50 k ms after the
        // first, to the millisecond, however long the round runs.
        if (roundStart < 0) roundStart = p.now();
        if (p.now() != roundStart + roundPresents * 50) ++offSchedule;
        ++roundPresents;
        if (game.round.outcome != RoundRunning && endedAt < 0) {
            endedAt = p.now();
            endedWith = game.round.outcome;
        }
        maxLevel = std::max(maxLevel, game.player(1).level);
        const int64_t elapsed = p.now() - roundStart;
        if (heapAfterFirstHour < 0 && elapsed >= hourMs) heapAfterFirstHour = heapInUse();
        if (elapsed >= hours * hourMs) {
            heapAtEnd = heapInUse();
            quitting = true;
            for (int key : {vk::Left, vk::Right, vk::Up, vk::Down}) p.setKeyHeld(key, false);
            // Esc ends the round, accepts the high-score name and then quits from the title.
            for (int i = 1; i <= 20; ++i)
                p.at(p.now() + 700 * i, [](HeadlessPlatform& q) { q.pressKey(vk::Escape); });
            return;
        }
        player.play(game, p);
    });

    EXPECT_EQ(endProgramStatus(t), 0);
    std::printf("round of %lld h: %lld frames, %lld throws pressed, %lld thrown, %lld landed, "
                "%lld combos, score %d, level %d (highest %d)\n",
                static_cast<long long>(hours), static_cast<long long>(roundPresents),
                static_cast<long long>(player.throwsPressed), static_cast<long long>(throws),
                static_cast<long long>(landings), static_cast<long long>(combos),
                game.player(1).score, game.player(1).level, maxLevel);

    EXPECT_EQ(endedAt, -1) << "the round ended by itself after " << (endedAt - roundStart)
                           << " ms with outcome " << endedWith;
    EXPECT_EQ(roundPresents, hours * hourMs / 50 + 1);
    EXPECT_EQ(offSchedule, 0) << "frames off the 20 Hz schedule";
    EXPECT_GT(landings, 50) << "the random player hardly played";
    EXPECT_GT(combos, 0);
    EXPECT_EQ(game.player(1).energy, 35);
    EXPECT_GE(game.player(1).score, 0);
    EXPECT_LE(game.player(1).score, 9999);
    EXPECT_GE(game.player(1).level, 1);
    EXPECT_LE(game.player(1).level, 99);
    ASSERT_GE(heapAfterFirstHour, 0);
    EXPECT_LT(heapAtEnd - heapAfterFirstHour, flatHeapSlack)
        << "heap " << heapAfterFirstHour << " bytes after the first hour, " << heapAtEnd
        << " at the end";

    // The round's score was named as the high score (Esc accepts the name) and saved.
    auto bytes = hp.readFile(saveFileName);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(static_cast<int>(bytes->size()), saveFileSize);
    if (game.player(1).score > 10) {
        EXPECT_EQ(decodeSaveData(*bytes).highScore, game.player(1).score);
    }
}

// The title screen left alone for a day: 60 frames a second to the millisecond, the background
// drifting one pixel a frame however far it has gone, the heap flat, and Esc still quits.
TEST(LongRun, TitleScreenLeftForADay) {
    const int64_t hours = runHours();
    TestGame t(longRunOptions(hours));
    HeadlessPlatform& hp = t.platform;
    Game& game = t.game;
    hp.queueAnswer(0);

    int64_t titleStart = -1, titleFrames = 0, offSchedule = 0, badSteps = 0;
    int64_t heapAfterFirstHour = -1, heapAtEnd = -1;
    int32_t lastX = 0, lastY = 0;
    int64_t farthest = 0;
    bool quitting = false;

    hp.onPresent([&](HeadlessPlatform& p, int) {
        bool titleDrawn = false;
        for (const DrawCall& d : p.drawLog())
            titleDrawn |= d.op == DrawCall::Image && d.image == game.assets.title;
        p.clearLogs();
        if (!titleDrawn || quitting) return;

        // Frame k of the title is shown k * 1000 / 60 ms (rounded down) after the first one.
        if (titleStart < 0) titleStart = p.now();
        if (p.now() != titleStart + titleFrames * 1000 / 60) ++offSchedule;
        if (titleFrames > 0) {
            const int32_t dx = game.backdrop.offsetX - lastX, dy = game.backdrop.offsetY - lastY;
            if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) ++badSteps;
        }
        lastX = game.backdrop.offsetX;
        lastY = game.backdrop.offsetY;
        farthest = std::max<int64_t>(farthest, std::max(std::abs(int64_t{lastX}), std::abs(int64_t{lastY})));
        ++titleFrames;

        const int64_t elapsed = p.now() - titleStart;
        if (heapAfterFirstHour < 0 && elapsed >= hourMs) heapAfterFirstHour = heapInUse();
        if (elapsed >= hours * hourMs) {
            heapAtEnd = heapInUse();
            quitting = true;
            p.pressKey(vk::Escape);
        }
    });

    EXPECT_EQ(endProgramStatus(t), 0);
    std::printf("title for %lld h: %lld frames, background %d, %d (at most %lld px out)\n",
                static_cast<long long>(hours), static_cast<long long>(titleFrames), lastX, lastY,
                static_cast<long long>(farthest));

    EXPECT_EQ(titleFrames, hours * hourMs * 60 / 1000 + 1);
    EXPECT_EQ(offSchedule, 0) << "frames off the 60 Hz schedule";
    EXPECT_EQ(badSteps, 0) << "frames whose background moved other than one pixel";
    EXPECT_GT(farthest, 10000) << "the background should have drifted far in a day";
    ASSERT_GE(heapAfterFirstHour, 0);
    EXPECT_LT(heapAtEnd - heapAfterFirstHour, flatHeapSlack)
        << "heap " << heapAfterFirstHour << " bytes after the first hour, " << heapAtEnd
        << " at the end";
    auto bytes = hp.readFile(saveFileName);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, encodeSaveData(SaveData{}));

    // The tiles at the offsets the day left behind look as they do a whole number of tiles
    // nearer home: the tiling wraps offsets of any size.
    hp.setRenderPixels(true);
    hp.clearLogs();
    hp.tileImage(game.assets.tilebag, 0, 0, 0);
    const int tileW = hp.drawLog().at(0).width, tileH = hp.drawLog().at(0).height;
    ASSERT_GT(tileW, 0);
    ASSERT_GT(tileH, 0);
    auto picture = [&](int x, int y) {
        hp.clearScreen();
        hp.tileImage(game.assets.tilebag, x, y, 0);
        hp.presentFrame(Present::Now);
        std::vector<uint32_t> pixels;
        for (int py = 0; py < 480; py += 3)
            for (int px = 0; px < 640; px += 3) pixels.push_back(hp.presentedPixel(px, py));
        return pixels;
    };
    const auto far = picture(lastX, lastY);
    const auto near = picture(((lastX % tileW) + tileW) % tileW, ((lastY % tileH) + tileH) % tileH);
    EXPECT_TRUE(far == near) << "tiles drawn at " << lastX << ", " << lastY
                             << " differ from the same tiles near the origin";
}

}  // namespace
}  // namespace quindle::test
