// Thousands of seeded rounds of random input in both modes, with the rules' invariants checked
// after every tick.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core_fixture.h"
#include "grid/grid_drawing.h"
#include "player/energy.h"

namespace quindle::test {
namespace {

// Each mode plays at most 1000 rounds of 1500 ticks, 1.5 million in all. roundOver usually stops a
// round sooner, and the tick limit stops one that never gets there.
constexpr int roundsPerMode = 1000;
constexpr int tickLimit = 1500;

// Settling and gap closing each span a range of phase numbers, one per step, so both ends are
// tested. A number between the ranges counts as a fault.
bool isTurnPhase(int32_t p) {
    return p == Ready || p == InFlight || p == CheckMatches || p == MatchFlash ||
           p == ClearMatches || (p >= Settle && p <= SettleLast) ||
           (p >= CloseGaps && p <= CloseGapsLast);
}

// The copy is taken by value, so the live grid keeps its shadows. Comparing two such copies shows
// only changes to bags, not the markers that flights and drawing leave behind.
BagGrid bagsOnly(BagGrid g) {
    for (int cell = 1; cell <= gridCells; ++cell) {
        if (isShadow(g[cell])) g[cell] = EmptyCell;
    }
    return g;
}

// What a tick may leave behind, given the state before it. Empty when all is well.
std::string violation(Game& game, int player, const PlayerState& was, const BagGrid& gridWas) {
    // Faults are collected rather than returned at the first one, so a single failing tick reports
    // everything that is wrong with it.
    std::string why;
    auto n = [](long v) { return std::to_string(v); };
    const PlayerState& ps = game.player(player);
    const BagGrid& g = game.grid(player);
    const MatchMask& mask = game.mask(player);

    if (!isTurnPhase(ps.phase)) why += std::string("phase ") + n(ps.phase) + "; ";
    for (int cell = 1; cell <= gridCells; ++cell) {
        const int32_t v = g[cell];
        // FlashCell is legal only in the two phases around a removal, and a shadow must be the
        // player's own: the other player's marker in this grid is a fault.
        const bool allowed =
            v == EmptyCell || (v >= 0 && v <= SpecialBag) ||
            (v == FlashCell && (ps.phase == MatchFlash || ps.phase == ClearMatches)) ||
            v == shadowMarker(player);
        if (!allowed)
            why += std::string("cell ") + n(cell) + " holds " + n(v) + " in phase " + n(ps.phase) +
                   "; ";
    }
    if (ps.position < 1 || ps.position > laneCount)
        why += std::string("position ") + n(ps.position) + "; ";
    // Position may change only in a tick that began in Ready, which includes the tick that throws.
    if (was.phase != Ready && ps.position != was.position) why += "handler moved mid-turn; ";
    if (ps.energyTick < 0 || ps.energyTick > 6)
        why += std::string("energyTick ") + n(ps.energyTick) + "; ";
    if (ps.clearedCount < 0 || ps.clearedCount >= 50)
        why += std::string("clearedCount ") + n(ps.clearedCount) + "; ";
    // The flash counter must be back at zero as soon as the phase is no longer MatchFlash.
    if (ps.flashTicks < 0 || ps.flashTicks > 5 || (ps.phase != MatchFlash && ps.flashTicks != 0)) {
        why += std::string("flashTicks ") + n(ps.flashTicks) + " in phase " + n(ps.phase) + "; ";
    }

    const BagGrid before = bagsOnly(gridWas), after = bagsOnly(g);
    if (ps.phase == InFlight) {
        // The range test comes first so that g[fc] is never read outside the grid. A lane repeats
        // every rowCells cells: with 20 to a row, cell 40 gives 39 % 20 = 19 and so belongs to
        // position 20.
        const int fc = ps.flightCell;
        if (fc < 1 || fc > gridCells || (fc - 1) % rowCells != ps.position - 1 ||
            g[fc] != ps.bagKind) {
            why += std::string("flight at ") + n(fc) + " off lane " + n(ps.position) + "; ";
        }
    }
    if (was.phase == Ready && ps.phase == Ready && before != after) why += "hold changed at rest; ";
    // The phase before the tick decides here, so the landing tick is covered too. With 5 layers,
    // position 20 lies in column 19 / 5 = 3.
    if (was.phase == InFlight) {
        // The flight, and a settling step after a landing, stay in the stacks of the lane.
        const int laneColumn = (ps.position - 1) / layers;
        for (int cell = 1; cell <= gridCells; ++cell) {
            if (before[cell] != after[cell] && columnOf(cell) != laneColumn) {
                why += std::string("flight touched cell ") + n(cell) + " outside lane " +
                       n(ps.position) + "; ";
            }
        }
    }
    // During the flash, bags may change only where the match mask is set. Every cell outside it
    // must keep its bag.
    if (was.phase == MatchFlash) {
        for (int cell = 1; cell <= gridCells; ++cell) {
            if (mask[cell] == 0 && before[cell] != after[cell])
                why += std::string("flash touched ") + n(cell) + "; ";
        }
    }
    // Checked only on arrival in Ready. A prefilled hold may start with gaps, and those are no
    // fault until a turn has run.
    if (ps.phase == Ready && was.phase != Ready) {
        // A finished turn leaves every bag resting, no gap to close and no special bag.
        for (int cell = 1; cell <= gridCells; ++cell) {
            if (after[cell] == SpecialBag)
                why += std::string("special bag survived at ") + n(cell) + "; ";
            // The layer test keeps cell - 1 inside the same stack; without it a floor bag would be
            // compared with the top of the neighbouring stack.
            if (layerOf(cell) > 0 && isOccupied(after[cell]) && !isOccupied(after[cell - 1])) {
                why += std::string("bag hovering at ") + n(cell) + "; ";
            }
            // Cells after 60 have no row behind them, so the limit keeps cell + rowCells inside
            // the grid.
            if (cell <= 60 && !isOccupied(after[cell]) && isOccupied(after[cell + rowCells])) {
                why += std::string("gap left at ") + n(cell) + "; ";
            }
        }
    }
    return why;
}

// Input, prefill and round settings all draw from this one generator, so adding or removing a draw
// changes everything that follows for the same seed.
struct RandomPlay {
    explicit RandomPlay(uint32_t seed) : rng(seed) {}
    std::minstd_rand rng;
    bool chance(uint32_t oneIn) { return rng() % oneIn == 0; }
    float axis() {
        // Zero stands twice among the eight values, so an axis rests in the middle in about a
        // quarter of the draws.
        constexpr float values[] = {-1.0f, -0.6f, -0.5f, 0.0f, 0.0f, 0.5f, 0.6f, 1.0f};
        return values[rng() % 8];
    }

    void input(HeadlessPlatform& p) {
        // Held keys are drawn anew each tick, so opposite directions can be down together.
        for (int key : {65, 68, 87, 83, vk::Left, vk::Right, vk::Up, vk::Down}) {
            p.setKeyHeld(key, chance(4));
        }
        for (int key : {vk::Space, vk::RightCtrl, vk::RightShift}) {
            if (chance(9)) p.addKeyHits(key, 1);
        }
        for (int port : {0, 1}) {
            p.setJoyAxes(port, axis(), axis());
            if (chance(9)) p.addJoyHits(port, 0, 1);
        }
    }

    // A hold with settled stacks of random heights, now and then.
    void prefill(BagGrid& g) {
        if (!chance(3)) return;
        for (int stack = 0; stack < stackCount; ++stack) {
            // Heights run from 0 to 3 and fill from the floor up, so no bag hovers. Stack 1 starts
            // at cell 1 * 5 + 0 + 1 = 6.
            const int height = static_cast<int>(rng() % 4);
            for (int z = 0; z < height; ++z)
                g[stack * layers + z + 1] = static_cast<int32_t>(rng() % 6);
        }
    }
};

bool roundOver(Core& c) {
    const int players = c.game.battle() ? 2 : 1;
    for (int n = 1; n <= players; ++n) {
        const PlayerState& ps = c.ps(n);
        // Plane progress ends the round in any phase; the tests below wait for Ready, when no turn
        // is under way.
        if (ps.planeProgress > 304) return true;
        if (ps.phase != Ready) continue;
        const int bags = occupiedCells(c.grid(n));
        if (bags == gridCells || ps.energy < 1) return true;
        if (!c.game.battle() && ps.level >= 20 && bags == 0) return true;
    }
    return false;
}

void soak(int32_t mode) {
    HeadlessOptions options = TestGame::drawLogOptions();
    options.logDraws = false;
    options.joypads = 2;
    Core c(mode, options);
    long ticks = 0, landings = 0, clearings = 0;
    for (uint32_t seed = 1; seed <= roundsPerMode; ++seed) {
        // The multiplier and the mode keep the input's seed apart from the platform's, and give
        // the two modes different input for the same round.
        RandomPlay play(seed * 7919u + static_cast<uint32_t>(mode));
        c.startRound(mode);
        c.platform.seedRandom(seed);
        c.platform.clearLogs();
        c.game.save.controlSchemeP1 = static_cast<int32_t>(play.rng() % 4);
        // The second scheme is the first plus 1 to 3, modulo 4, so the players never share one: 3
        // with a roll of 2 gives 6 % 4 = 2.
        c.game.save.controlSchemeP2 =
            (c.game.save.controlSchemeP1 + 1 + static_cast<int32_t>(play.rng() % 3)) % 4;
        c.game.round.endlessEnergy = play.chance(5) ? 1 : 0;
        nextBag(c.game.round, 1, c.rolls);
        nextBag(c.game.round, 2, c.rolls);
        for (int n = 1; n <= 2; ++n) {
            if (c.ps(n).bagKind == SpecialBag) c.ps(n).bagKind = 0;
            play.prefill(c.grid(n));
        }
        if (mode == SinglePlayer) {
            constexpr int32_t levels[] = {1, 1, 2, 5, 19, 20};
            c.ps(1).level = levels[play.rng() % 6];
        }
        // Taken after all the setup, so any later difference comes from a tick or a drawing.
        const PlayerState idleP2 = c.ps(2);

        for (int t = 0; t < tickLimit && !roundOver(c); ++t, ++ticks) {
            // Full copies, because the tick changes the round in place and violation needs both
            // sides.
            const std::array<PlayerState, 2> was = c.game.round.players;
            const std::array<BagGrid, 2> gridsWas = c.game.round.grids;
            play.input(c.platform);
            c.tick();
            // Drawn now and then only, so shadows also pile up as on a busy machine.
            if (play.chance(6)) {
                drawGrid(c.game, c.game.round, 1);
                if (mode == TwoPlayerBattle) drawGrid(c.game, c.game.round, 2);
            }
            const int players = mode == TwoPlayerBattle ? 2 : 1;
            for (int n = 1; n <= players; ++n) {
                const std::string why = violation(c.game, n, was[n - 1], gridsWas[n - 1]);
                // ASSERT leaves soak at once, so the first broken tick is the one reported, with
                // the seed that replays it.
                ASSERT_EQ(why, "") << "seed " << seed << " tick " << t << " player " << n;
                landings += was[n - 1].phase == InFlight && c.ps(n).phase != InFlight ? 1 : 0;
                clearings += c.ps(n).phase == ClearMatches ? 1 : 0;
            }
            if (mode == SinglePlayer) {
                ASSERT_EQ(c.ps(2).phase, idleP2.phase);
                ASSERT_EQ(c.ps(2).energy, idleP2.energy);
                ASSERT_EQ(c.ps(2).position, idleP2.position);
            }
        }
    }
    // The rounds really played: many throws landed and many clearings ran.
    EXPECT_GT(landings, roundsPerMode * 20L);
    // Without these floors of 20000 landings and 500 clearings, rounds that ended at once would
    // pass with nothing checked.
    EXPECT_GT(clearings, roundsPerMode / 2L);
    ::testing::Test::RecordProperty("ticks", std::to_string(ticks));
}

TEST(Soak, SinglePlayerRoundsKeepEveryInvariant) { soak(SinglePlayer); }
TEST(Soak, BattleRoundsKeepEveryInvariant) { soak(TwoPlayerBattle); }

}  // namespace
}  // namespace quindle::test
