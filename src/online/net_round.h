// A network round: a battle whose ticks take both players' inputs as values, run by the round's
// own tick under the network's rules, with all its state in one copyable snapshot, so a
// rollback session can load any recent tick and run it again.
#pragma once

#include <array>
#include <cstdint>

#include "game/game.h"
#include "platform/pcg_random.h"
#include "round/round_tick.h"

namespace quindle::online {

// Everything a network round is: the round itself, its rolls' streams (one a player, and the
// backdrop's) and the number of ticks run. What both sides must agree on is all of it but the
// look (the backdrop's stream and drift, the blink): those are worked out alike on both sides,
// but never compared.
struct NetSnapshot {
    RoundState round;
    std::array<Pcg32, 2> playerStreams;
    Pcg32 backdropStream;
    int32_t tick = 0;  // ticks run so far; the next one to run has this number
};

// A 32-bit checksum (FNV-1a) over every byte of the agreed part: the player streams, both
// holds and masks, both players, the tick, the outcome, the parity and the fade.
uint32_t checksum(const NetSnapshot& snapshot);

// A round's start from its seed and the tick parity both sides begin with: the start of a local
// battle, rolled from the round's own streams, each seeded from `seed`.
NetSnapshot startNetRound(uint32_t seed, int32_t parity, TickEffects& effects);
NetSnapshot startNetRound(uint32_t seed, int32_t parity);

// One tick of the round under the network's rules (round/round_rules.h); a round that has its
// outcome stays as it is.
void tickNetRound(NetSnapshot& snapshot, const TickInputs& inputs, TickEffects& effects);
// The same where what the tick caused does not matter.
void tickNetRound(NetSnapshot& snapshot, const TickInputs& inputs);

}  // namespace quindle::online
