// A network round: a battle whose ticks take both players' inputs as values, with all its
// state in one copyable snapshot, so a rollback session can load any recent tick and run it
// again. Local rounds are untouched by it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "online/inert_platform.h"
#include "online/net_input.h"

namespace quindle::online {

// Both players' inputs of one tick, player 1 first.
using TickInputs = std::array<NetInput, 2>;

// What both sides must agree on, as plain values with no padding: the checksum is taken over
// every byte of it.
struct AgreedState {
    std::array<Pcg32, 2> playerStreams;
    std::array<BagGrid, 2> grids{};
    std::array<MatchMask, 2> masks{};
    std::array<PlayerState, 2> players{};
    int32_t tick = 0;  // ticks run so far; the next one to run has this number
    int32_t outcome = RoundRunning;
    int32_t tickParity = 0;
    int32_t fadeState = FadeIn;
    float fadeLevel = 1.0f;
    int32_t unused = 0;  // fills the record to its alignment, so no byte is padding
};

// The round's look: worked out alike on both sides, but no part of what must agree.
struct LookState {
    Pcg32 backdropStream;
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    int32_t driftDirection = 0;
    int32_t animCounter = 8;
};

struct NetSnapshot {
    AgreedState agreed;
    LookState look;
};

// A 32-bit checksum (FNV-1a) over every byte of the agreed state.
uint32_t checksum(const NetSnapshot& snapshot);

// What one run of a tick did: the cues it would play and, when asked, its random draws.
struct TickRecord {
    std::vector<CueEvent> cues;
    std::vector<RandomDraw> draws;
    bool logDraws = false;
};

// The start and ticks of network rounds, run in a workspace Game of its own that is never
// shown and whose platform is never asked.
class NetRound {
public:
    NetRound();
    NetRound(const NetRound&) = delete;
    NetRound& operator=(const NetRound&) = delete;

    // A round's start from its seed and the tick parity both sides begin with: the set-up of a
    // local battle, drawn from the round's own streams (one per player, one for the backdrop,
    // each seeded from `seed`).
    NetSnapshot start(uint32_t seed, int32_t parity, TickRecord* record = nullptr);

    // One tick: the landing shadows of the tick before are cleared (as a drawing of the hold
    // between ticks would), each player's action is set and thinned and the player turn runs,
    // then the fade, the drift, the end checks (an Esc of either player is the pending Esc)
    // and the panels' clamp. The endless-energy switch is off and no record counter is kept.
    // A round that has its outcome is over: the call leaves it as it is.
    void tick(NetSnapshot& snapshot, const TickInputs& inputs, TickRecord* record = nullptr);

private:
    void load(NetSnapshot& snapshot, TickRecord* record);
    void store(NetSnapshot& snapshot);

    InertPlatform platform_;
    Game game_;
    OwnStreams streams_;
    std::vector<CueEvent> scratchCues_;
};

// Puts a snapshot into a Game that shows it (grids, players, fade, backdrop, blink), so the
// round's picture is drawn by the same drawing as a local battle.
void showSnapshot(const NetSnapshot& snapshot, Game& game);

}  // namespace quindle::online
