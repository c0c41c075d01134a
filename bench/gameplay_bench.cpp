// Ticks per second of both players' full step order in a busy battle (holds kept half full).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/bag_grid.h"
#include "round/turn.h"
#include "platform/headless/headless.h"
#include "player/energy.h"
#include "player/input.h"
#include "shell/round.h"
#include "game/game.h"

namespace quindle {
namespace {

constexpr int halfHold = gridCells / 2;

// Settled stacks of random heights and kinds, about half the hold in all.
void fillHalf(BagGrid& g, std::mt19937& rng) {
    emptyGrid(g);
    int placed = 0;
    while (placed < halfHold) {
        const int stack = static_cast<int>(rng() % stackCount);
        int z = 0;
        while (z < layers && isOccupied(g[stack * layers + z + 1])) ++z;
        if (z == layers) continue;
        g[stack * layers + z + 1] = static_cast<int32_t>(rng() % 6);
        ++placed;
    }
}

struct Battle {
    explicit Battle(uint32_t seed) : platform(options()), game(platform), rng(seed) {
        game.gameMode = TwoPlayerBattle;
        game.save.controlSchemeP1 = SchemeCursorCtrl;
        game.save.controlSchemeP2 = SchemeWasdSpace;
        platform.seedRandom(seed);
        for (int n = 1; n <= 2; ++n) restart(n);
    }

    static HeadlessOptions options() {
        HeadlessOptions o;
        o.logDraws = false;
        return o;
    }

    // A fresh, half-full hold when a player's round would be over or the hold has drifted
    // far from half full, so the battle stays busy.
    void restart(int n) {
        game.player(n) = PlayerState{};
        game.player(n).level = 99;
        fillHalf(game.grid(n), rng);
        nextBag(game.round, n, rolls);
    }
    void keepBusy(int n) {
        const PlayerState& ps = game.player(n);
        if (ps.phase != Ready) return;
        const int bags = occupiedCells(game.grid(n));
        if (bags > 60 || bags < 20 || ps.energy < 1 || ps.planeProgress > 304) restart(n);
    }

    HeadlessPlatform platform;
    Game game;
    std::mt19937 rng;
    PlatformRolls rolls{platform};
    TickEffects effects;
};

void thin(Game& game, int n) {
    if (game.round.tickParity == 0 && game.player(n).action != InputAction::Throw) {
        game.player(n).action = InputAction::None;
    }
}

// Random held keys and throw presses through the headless platform, read by readPlayerInput.
void BM_BusyBattleTicks(benchmark::State& state) {
    Battle b(1);
    HeadlessPlatform& p = b.platform;
    Game& game = b.game;
    // Input frames drawn up front, so the generator is not what is measured.
    std::vector<uint32_t> frames(1 << 14);
    for (uint32_t& f : frames) f = b.rng();
    const int keys[] = {vk::Left, vk::Right, vk::Up, vk::Down, 65, 68, 87, 83};
    size_t t = 0;
    for (auto _ : state) {
        const uint32_t f = frames[t++ & (frames.size() - 1)];
        for (int k = 0; k < 8; ++k) p.setKeyHeld(keys[k], ((f >> (2 * k)) & 3) == 0);
        if ((f >> 16) % 6 == 0) p.addKeyHits(vk::RightCtrl, 1);
        if ((f >> 20) % 6 == 0) p.addKeyHits(vk::Space, 1);

        PassInput input(p);
        runPlayerTurns(game.round, readTickInputs(game, input), localRound, b.rolls, b.effects);
        b.effects.clear();

        b.keepBusy(1);
        b.keepBusy(2);
        if ((t & 4095) == 0) p.clearLogs();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = ticks of both players");
}
BENCHMARK(BM_BusyBattleTicks);

// The same battle with the actions set directly: the game's own steps without the platform's
// input bookkeeping.
void BM_BusyBattleStepsOnly(benchmark::State& state) {
    Battle b(2);
    Game& game = b.game;
    std::vector<uint32_t> frames(1 << 14);
    for (uint32_t& f : frames) f = b.rng();
    size_t t = 0;
    for (auto _ : state) {
        const uint32_t f = frames[t++ & (frames.size() - 1)];
        for (int n = 1; n <= 2; ++n) {
            const uint32_t part = f >> (16 * (n - 1));
            game.player(n).action = part % 6 == 0 ? InputAction::Throw
                                                : static_cast<InputAction>((part >> 3) % 9);
            thin(game, n);
            stepPlayerTurn(game.round, n, b.rolls, b.effects.cues, nullptr);
            b.effects.clear();
            b.keepBusy(n);
        }
        game.round.tickParity = game.round.tickParity == 0 ? 1 : 0;
        if ((t & 4095) == 0) b.platform.clearLogs();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = ticks of both players");
}
BENCHMARK(BM_BusyBattleStepsOnly);

}  // namespace
}  // namespace quindle

BENCHMARK_MAIN();
