// A network round's start and tick, on a workspace Game, and its snapshot's checksum.
#include "online/net_round.h"

#include <cstring>
#include <type_traits>

#include "game/screen.h"
#include "grid/grid_drawing.h"
#include "player/panel.h"
#include "shell/round.h"

namespace quindle::online {

namespace {

// Every byte of the agreed state is a value: its size is the sum of its fields' sizes.
static_assert(std::is_trivially_copyable_v<AgreedState>);
static_assert(sizeof(AgreedState) == sizeof(Pcg32) * 2 + sizeof(BagGrid) * 2 +
                                         sizeof(MatchMask) * 2 + sizeof(PlayerState) * 2 +
                                         sizeof(int32_t) * 5 + sizeof(float));
static_assert(sizeof(PlayerState) == 12 * sizeof(int32_t));
static_assert(std::is_trivially_copyable_v<NetSnapshot>);

// The three streams of a round, each its own sequence, from the round's one seed.
uint64_t streamSeed(uint32_t seed, uint64_t stream) {
    // splitmix64 of the seed and the stream's number
    uint64_t z = (uint64_t{seed} << 2 | stream) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

uint32_t checksum(const NetSnapshot& snapshot) {
    unsigned char bytes[sizeof(AgreedState)];
    std::memcpy(bytes, &snapshot.agreed, sizeof bytes);
    uint32_t h = 2166136261u;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

NetRound::NetRound() : game_(platform_) {
    game_.gameMode = TwoPlayerBattle;
    game_.endlessEnergy = 0;
    game_.keepsRecords = false;
    game_.ownStreams = &streams_;
    game_.heldCues = &scratchCues_;
}

void NetRound::load(NetSnapshot& s, TickRecord* record) {
    AgreedState& a = s.agreed;
    streams_.players = {&a.playerStreams[0], &a.playerStreams[1]};
    streams_.backdrop = &s.look.backdropStream;
    streams_.log = record != nullptr && record->logDraws ? &record->draws : nullptr;
    game_.heldCues = record != nullptr ? &record->cues : &scratchCues_;
    if (record != nullptr) {
        record->cues.clear();
        record->draws.clear();
    }
    scratchCues_.clear();

    game_.grids = a.grids;
    game_.masks = a.masks;
    game_.round.players = a.players;
    game_.round.outcome = a.outcome;
    game_.round.fadeState = a.fadeState;
    game_.round.fadeLevel = a.fadeLevel;
    game_.round.animCounter = s.look.animCounter;
    game_.round.layoutShift = 0;
    game_.round.pauseRequested = 0;
    game_.tickParity = a.tickParity;
    game_.backgroundOffsetX = s.look.backgroundOffsetX;
    game_.backgroundOffsetY = s.look.backgroundOffsetY;
    game_.driftDirection = s.look.driftDirection;
}

void NetRound::store(NetSnapshot& s) {
    AgreedState& a = s.agreed;
    a.grids = game_.grids;
    a.masks = game_.masks;
    a.players = game_.round.players;
    a.outcome = game_.round.outcome;
    a.fadeState = game_.round.fadeState;
    a.fadeLevel = game_.round.fadeLevel;
    a.tickParity = game_.tickParity;
    s.look.animCounter = game_.round.animCounter;
    s.look.backgroundOffsetX = game_.backgroundOffsetX;
    s.look.backgroundOffsetY = game_.backgroundOffsetY;
    s.look.driftDirection = game_.driftDirection;
    streams_ = OwnStreams{};
}

NetSnapshot NetRound::start(uint32_t seed, int32_t parity, TickRecord* record) {
    NetSnapshot s;
    s.agreed.playerStreams[0].seed32(streamSeed(seed, 1));
    s.agreed.playerStreams[1].seed32(streamSeed(seed, 2));
    s.look.backdropStream.seed32(streamSeed(seed, 3));
    s.agreed.tickParity = parity == 0 ? 0 : 1;
    load(s, record);
    // The masks start empty, so a snapshot's start never depends on an earlier round.
    for (auto& mask : game_.masks) mask.fill(0);
    clearRound(game_);
    dealFirstBags(game_);
    store(s);
    return s;
}

void NetRound::tick(NetSnapshot& s, const TickInputs& inputs, TickRecord* record) {
    if (s.agreed.outcome != RoundRunning) {
        if (record != nullptr) {
            record->cues.clear();
            record->draws.clear();
        }
        return;
    }
    load(s, record);
    // The shadow of the last landing was shown between the ticks; no frame clears it here.
    expireShadows(game_, 1);
    expireShadows(game_, 2);
    for (int n = 1; n <= 2; ++n) {
        game_.player(n).action = inputs[static_cast<size_t>(n - 1)].action;
        runTurnAfterInput(game_, n);
    }
    stepFade(game_);
    stepBackgroundDrift(game_);
    checkGridEnds(game_);
    checkRoundEnds(game_, inputs[0].escape || inputs[1].escape);
    // What a frame after the tick would hold the panels to, held in the tick itself.
    clampPanelNumbers(game_.player(1));
    clampPanelNumbers(game_.player(2));
    if (game_.round.fadeState == FadeIn) stepAnimCounter(game_);
    store(s);
    s.agreed.tick += 1;
}

void showSnapshot(const NetSnapshot& s, Game& game) {
    const AgreedState& a = s.agreed;
    game.gameMode = TwoPlayerBattle;
    game.grids = a.grids;
    game.masks = a.masks;
    game.round.players = a.players;
    game.round.outcome = a.outcome;
    game.round.fadeState = a.fadeState;
    game.round.fadeLevel = a.fadeLevel;
    game.round.animCounter = s.look.animCounter;
    game.round.layoutShift = 0;
    game.round.pauseRequested = 0;
    game.tickParity = a.tickParity;
    game.backgroundOffsetX = s.look.backgroundOffsetX;
    game.backgroundOffsetY = s.look.backgroundOffsetY;
    game.driftDirection = s.look.driftDirection;
}

}  // namespace quindle::online
