// A network round's start and tick on its snapshot, and the snapshot's checksum.
#include "online/net_round.h"

#include <cstring>
#include <type_traits>

namespace quindle::online {

namespace {

static_assert(std::is_trivially_copyable_v<NetSnapshot>);
static_assert(sizeof(PlayerState) == 12 * sizeof(int32_t));

// The three streams of a round, each its own sequence, from the round's one seed.
uint64_t streamSeed(uint32_t seed, uint64_t stream) {
    // splitmix64 of the seed and the stream's number
    uint64_t z = (uint64_t{seed} << 2 | stream) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

struct Fnv1a {
    uint32_t h = 2166136261u;
    template <typename T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof bytes);
        for (unsigned char b : bytes) {
            h ^= b;
            h *= 16777619u;
        }
    }
};

}  // namespace

uint32_t checksum(const NetSnapshot& s) {
    // The order and the bytes are those both sides and every replay's checksum have always
    // used; the last word is the zero that filled the record they were once kept in.
    const RoundState& r = s.round;
    Fnv1a f;
    f.add(s.playerStreams);
    f.add(r.grids);
    f.add(r.masks);
    f.add(r.players);
    f.add(s.tick);
    f.add(r.outcome);
    f.add(r.tickParity);
    f.add(r.fadeState);
    f.add(r.fadeLevel);
    f.add(int32_t{0});
    return f.h;
}

NetSnapshot startNetRound(uint32_t seed, int32_t parity, TickEffects& effects) {
    NetSnapshot s;
    s.playerStreams[0].seed32(streamSeed(seed, 1));
    s.playerStreams[1].seed32(streamSeed(seed, 2));
    s.backdropStream.seed32(streamSeed(seed, 3));
    s.round.tickParity = parity == 0 ? 0 : 1;
    StreamRolls rolls(s.playerStreams[0], s.playerStreams[1], s.backdropStream);
    startRound(s.round, TwoPlayerBattle, 0, rolls, effects);
    return s;
}

NetSnapshot startNetRound(uint32_t seed, int32_t parity) {
    TickEffects effects;
    return startNetRound(seed, parity, effects);
}

void tickNetRound(NetSnapshot& s, const TickInputs& inputs, TickEffects& effects) {
    const bool over = s.round.outcome != RoundRunning;
    StreamRolls rolls(s.playerStreams[0], s.playerStreams[1], s.backdropStream);
    stepRound(s.round, inputs, networkRound, rolls, effects);
    if (!over) s.tick += 1;
}

void tickNetRound(NetSnapshot& s, const TickInputs& inputs) {
    TickEffects effects;
    tickNetRound(s, inputs, effects);
}

}  // namespace quindle::online
