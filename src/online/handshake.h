// The messages two games exchange to meet before an online round: who they are (a magic
// number, the protocol, the game's version), the host's answer, the pings that measure the
// round trip and the input delay each side asks for; then, sent reliably, the start of each
// round and the wish for a rematch. Bytes in, bytes out; nothing here touches the network.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/version.h"
#include "online/match_protocol.h"
#include "online/net_message.h"

namespace quindle::online {

// Changes whenever what the two sides send each other changes: games of different protocols
// do not play together. It follows the round messages' own version, so a change of those
// refuses the meeting too.
constexpr uint16_t onlineProtocolVersion = online::protocolVersion;
// "QNDL": the first four bytes of every connection message.
constexpr std::array<uint8_t, 4> connectMagic{'Q', 'N', 'D', 'L'};


enum class ConnectKind : uint8_t {
    Hello = 1,    // guest to host, first thing after connecting
    Welcome = 2,  // host to guest: the same protocol, let us play
    Refusal = 3,  // host to guest, and to anyone else while a game runs
    Ping = 4,     // either way while synchronising; answered by a Pong with the same stamp
    Pong = 5,
    Ready = 6,       // either way: done measuring, and the input delay this side asks for
    RoundStart = 7,  // host to guest: a round's number, seed and the tick parity it starts from
    Rematch = 8,     // either way: this side asks for the round of that number
};

enum class RefusalReason : uint8_t {
    OtherProtocol = 1,
    GameRunning = 2,
};

struct ConnectMessage {
    ConnectKind kind = ConnectKind::Hello;
    uint16_t protocol = onlineProtocolVersion;
    GameVersion version;                                  // of the sender
    RefusalReason reason = RefusalReason::OtherProtocol;  // Refusal
    uint32_t stamp = 0;                                   // Ping, Pong
    uint8_t inputDelay = 0;                               // Ready: 0..largestInputDelay
    uint16_t round = 1;                                   // RoundStart, Rematch: 1 and up
    uint32_t seed = 0;                                    // RoundStart
    uint8_t parity = 0;                                   // RoundStart: 0 or 1
};

// Every message starts magic, kind, protocol (16 bits, little-endian) and the sender's
// version (three bytes); games of every protocol keep that much, so a Hello or Refusal of
// another protocol can still be read for the version it names.
constexpr size_t connectHeaderSize = 10;

std::vector<uint8_t> encodeConnectMessage(const ConnectMessage& message);

// What a datagram between two games is, from its first byte: a connection message (its magic)
// or a round message (its version). Every datagram is told apart here and nowhere else.
enum class DatagramKind { Connect, Round, Unknown };
DatagramKind datagramKind(const uint8_t* bytes, size_t size);
inline DatagramKind datagramKind(const std::vector<uint8_t>& bytes) {
    return datagramKind(bytes.data(), bytes.size());
}

// Reads a message, checking its every byte: the magic, a known kind, the exact size of its
// kind, reasons, delays, parities and round numbers in range. Of another protocol only a Hello or a
// Refusal is read (its header, so its version can be named); nothing else of it is trusted. nullopt
// for anything else: bytes that are not a connection message are dropped.
std::optional<ConnectMessage> decodeConnectMessage(const uint8_t* data, size_t size);
inline std::optional<ConnectMessage> decodeConnectMessage(const std::vector<uint8_t>& bytes) {
    return decodeConnectMessage(bytes.data(), bytes.size());
}

// The input delay a round trip calls for: none on a local network, one tick up to about
// 120 ms, two beyond.
int inputDelayForRoundTrip(int roundTripMs);

// How long the host's first tick of a round waits after it sent the start: the time the start
// takes to reach the guest, half the round trip (at most 250 ms), so that both sides' first
// ticks fall together and neither runs ahead of the other from the start.
int hostStartWaitMs(int roundTripMs);

}  // namespace quindle::online
