// A hold on the headless platform, with what one round tick does for the active players.
#pragma once

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "game/bag_grid.h"
#include "game/rolls.h"
#include "grid/match_check.h"
#include "player/handler.h"
#include "player/cues.h"
#include "player/input.h"
#include "round/round_tick.h"
#include "save/record_counts.h"
#include "shell/round.h"
#include "support/harness.h"

namespace quindle::test {

// A round in progress with both holds empty, the players as at round start, and the held bags
// left at kind 0 so each test chooses its own.
struct Core {
    explicit Core(int mode = SinglePlayer, HeadlessOptions options = TestGame::drawLogOptions())
        : tg(options), game(tg.game), platform(tg.platform) {
        startRound(mode);
    }

    void startRound(int mode) {
        game.gameMode = mode;
        game.round.gameMode = mode;
        for (int n = 1; n <= 2; ++n) {
            emptyGrid(game.grid(n));
            game.mask(n).fill(0);
            game.player(n) = PlayerState{};
            game.player(n).level = mode == SinglePlayer ? 1 : 99;
        }
        cues.clear();
    }

    PlayerState& ps(int player = 1) { return game.player(player); }
    BagGrid& grid(int player = 1) { return game.grid(player); }

    void put(std::initializer_list<std::pair<int, int32_t>> cells, int player = 1) {
        for (auto [cell, value] : cells) grid(player)[cell] = value;
    }
    // Bags from the floor up in the stack at (row, column).
    void stack(int row, int column, const std::vector<int32_t>& kinds, int player = 1) {
        int layer = 0;
        for (int32_t k : kinds) grid(player)[cellOf(row, column, layer++)] = k;
    }

    // One tick of the round for the active players, as a pass of its own, without the fade,
    // the drift and the round's end checks.
    // Its cues are played as a round plays them and its record counts counted.
    void tick() {
        PassInput input(platform);
        PlatformRolls rolls(platform);
        runPlayerTurns(game.round, readTickInputs(game, input), localRound, rolls, effects);
        for (const CueEvent& cue : effects.cues) {
            playCue(game, cue, game.round.battle());
            cues.push_back(cue);
        }
        countRecords(game.save.recordCounters, effects.records);
        effects.clear();
    }
    // One reading of a player's controls, as a pass of its own, into the player's action.
    void readInput(int player) {
        PassInput input(platform);
        game.player(player).action = readPlayerInput(game, input, player);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }

    // The handler's step alone, with its throw cue asked as the turn asks it.
    void handle(int player = 1) {
        if (stepHandler(game.round, player)) cues.push_back({player, CueThrow});
    }
    // The match check alone, its record counts counted as a round counts them.
    void check(int player = 1) {
        stepCheck(game.round, player, &effects.records);
        countRecords(game.save.recordCounters, effects.records);
        effects.records.clear();
    }

    // The cues played since the last call.
    std::vector<CueEvent> takeCues() {
        std::vector<CueEvent> out;
        out.swap(cues);
        return out;
    }

    TestGame tg;
    Game& game;
    HeadlessPlatform& platform;
    PlatformRolls rolls{platform};
    std::vector<CueEvent> cues;
    TickEffects effects;
};

}  // namespace quindle::test

namespace quindle {
inline bool operator==(const CueEvent& a, const CueEvent& b) {
    return a.player == b.player && a.cue == b.cue;
}
inline void PrintTo(const CueEvent& e, std::ostream* os) {
    *os << "{player " << e.player << ", cue " << e.cue << "}";
}
inline std::ostream& operator<<(std::ostream& os, InputAction a) {
    return os << static_cast<int32_t>(a);
}
}  // namespace quindle
