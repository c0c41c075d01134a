// What one side of a network round sends the other, as bytes: the protocol version, the
// sender's tick, every input of the sender's player the other has not yet acknowledged, the
// last of the other's inputs received, and the checksums of recent confirmed ticks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "online/match_protocol.h"
#include "round/tick_input.h"

namespace quindle::online {

constexpr uint8_t protocolVersion = 1;

struct NetMessage {
    int32_t senderTick = 0;        // ticks the sender has run
    int32_t ackTick = -1;          // the last tick whose input of the receiver's player it has
    int32_t firstInputTick = 0;    // the tick of inputs[0]
    std::vector<TickInput> inputs;  // the sender's player's inputs of consecutive ticks
    int32_t firstChecksumTick = 0;
    std::vector<uint32_t> checksums;  // of consecutive confirmed ticks

    // Bounds every decoder holds a message to.
    static constexpr size_t maxInputs = 64;
    static constexpr size_t maxChecksums = 8;
    static constexpr int32_t maxTick = 1 << 30;
    // A sender's inputs reach at most this far past its tick.
    static constexpr int32_t maxInputLead = largestInputDelay;
};

// Little-endian, in this order: version (1 byte), senderTick, ackTick, firstInputTick (4 each),
// the input count (1) and one byte per input, firstChecksumTick (4), the checksum count (1)
// and 4 bytes per checksum. Nothing else; the length is exact.
std::vector<uint8_t> encodeMessage(const NetMessage& message);

// The message, or nothing when any size, count, tick or input byte is out of bounds: such a
// message is dropped, never half used.
std::optional<NetMessage> decodeMessage(const uint8_t* bytes, size_t size);

}  // namespace quindle::online
