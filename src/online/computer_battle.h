// Headless battles for measuring the computer: two sides, each a computer level, the online test
// bot or a thrower at random lanes, played on a network round from one seed.
#pragma once

#include <cstdint>
#include <optional>

#include "game/game.h"
#include "online/bot.h"
#include "online/net_round.h"

namespace quindle::online {

// Who plays a side: a computer level (4, 5 or 6) or one of these.
constexpr int32_t TestBot = 1;
constexpr int32_t RandomThrower = 2;

class Side {
public:
    // who: a level or TestBot or RandomThrower; player: 1 or 2; seed: its own stream's.
    Side(int32_t who, int player, uint32_t seed);
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // The input for the next tick, from the round as this side sees it now.
    TickInput decide(const online::NetSnapshot& snapshot);

private:
    InputAction throwAtRandom(const online::NetSnapshot& snapshot);

    int32_t who_;
    int player_;
    ComputerSeat seat_;
    std::optional<online::Bot> bot_;
};

// The seed of round k (1, 2, ...) of a series started from `seed`.
uint32_t battleSeed(uint32_t seed, int round);

// Longer than any battle lasts: one ends by then with a hold full or a handler tired.
constexpr int32_t battleTickLimit = 20 * 60 * 30;

struct BattleResult {
    int32_t outcome = RoundRunning;  // RoundRunning only when the tick limit was reached
    int32_t ticks = 0;
};

// One battle from its seed: side one plays player 1, side two player 2.
BattleResult playBattle(int32_t sideOne, int32_t sideTwo, uint32_t seed);

// The winner of an outcome: 1 or 2, 0 for a draw or none.
int winnerOf(int32_t outcome);

}  // namespace quindle::online
