// A hold on the headless platform, with what one round tick does for the active players.
#pragma once

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "game/bag_grid.h"
#include "shell/turn.h"
#include "player/cues.h"
#include "player/input.h"
#include "shell/round.h"
#include "support/harness.h"

namespace quindle::test {

// A round in progress with both holds empty, the players as at round start, and the held bags
// left at kind 0 so each test chooses its own.
struct Core {
    explicit Core(int mode = SinglePlayer, HeadlessOptions options = TestGame::drawLogOptions())
        : tg(options), game(tg.game), platform(tg.platform) {
        game.cueLog = &cues;
        startRound(mode);
    }

    void startRound(int mode) {
        game.gameMode = mode;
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
    void tick() {
        PassInput input(platform);
        runPlayerTurns(game, input);
    }
    // One reading of a player's controls, as a pass of its own.
    void readInput(int player) {
        PassInput input(platform);
        readPlayerInput(game, input, player);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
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
    std::vector<CueEvent> cues;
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
