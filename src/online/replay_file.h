// Replay files: a network round is fully described by its start (seed, parity, the game's and
// the protocol's versions) and both players' inputs, one byte a player a tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/net_round.h"

namespace quindle::online {

struct Replay {
    uint32_t seed = 1;
    int32_t parity = 0;
    // Two bytes a tick, player 1's input first, tick 0 first: as the file holds them, so a
    // replay read takes no more memory than its file.
    std::vector<uint8_t> inputBytes;

    size_t ticks() const { return inputBytes.size() / 2; }
    // Tick t's inputs (a byte no input has reads as none; the reader lets none through).
    TickInputs tick(size_t t) const;
    static Replay of(uint32_t seed, int32_t parity, const std::vector<TickInputs>& ticks);
};

// No replay is larger: about a hundred hours of a round.
constexpr size_t maxReplayBytes = 16u << 20;

// The file's bytes, all little-endian: "QNDLRPLY", the format (1), the protocol version, the
// length of the game's version and its characters, the seed (4 bytes), the parity (1), the
// number of ticks (4), two input bytes a tick (player 1, player 2), and a CRC-32 of everything
// before it (4).
std::vector<uint8_t> encodeReplay(const Replay& replay, const std::string& version);

// The replay, or one line saying what is wrong with the file: not a replay, another format or
// version, cut short, damaged. Nothing is allocated before the sizes have been checked against
// the bytes there are.
struct ReadReplay {
    std::optional<Replay> replay;
    std::string problem;
};
ReadReplay decodeReplay(const uint8_t* bytes, size_t size, const std::string& version);

// Plays the replay through, showing `each` the start (tick -1) and the state after every tick
// with what the tick did; nothing is kept, so any length costs the same memory. A replay whose
// round ends before its last tick is damaged: the result says so ("" for a sound replay), and
// `each` has then seen the ticks up to the end.
using ReplayVisitor =
    std::function<void(int32_t tick, const NetSnapshot& after, const TickEffects& run)>;
std::string playReplay(const Replay& replay, const ReplayVisitor& each = {});

}  // namespace quindle::online
