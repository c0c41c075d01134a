// The computer player: an input device that gives one action a tick, as a player's keys would,
// decided from what a player sees of the round by stepping the round's own tick on a copy.
// It never moves the handler or changes the round itself.
#pragma once

#include <cstdint>

#include "computer/look_ahead.h"
#include "game/game.h"

namespace quindle::computer {

// The computer's levels are player two's control schemes that name it.
enum Level : int32_t {
    Easy = SchemeComputerEasy,
    Norm = SchemeComputerNorm,
    Hard = SchemeComputerHard
};

// Starts a seat's own stream, from which its reactions, mistakes and hesitations come.
void seedSeat(ComputerSeat& seat, uint32_t seed);

// The action of this tick for `player` (1 or 2), whose seat is seeded, at `level` (4..6).
InputAction decide(ComputerSeat& seat, int32_t level, const View& view, int player);

// Player two's action in a local battle whose player two is the computer: its seat is seeded
// from the round's random stream the first time it plays, so a round with a computer is as
// repeatable as any and a round without one draws nothing more.
InputAction playerTwoAction(Game& game);

}  // namespace quindle::computer
