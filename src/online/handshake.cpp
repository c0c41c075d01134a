// Encoding and checking the connection messages byte by byte.
#include "online/handshake.h"

#include <algorithm>

namespace quindle::online {

namespace {

// Turns connection messages into bytes and back. A fixed header comes first, then a body whose
// layout depends on the kind; the encoder, the size table and the decoder each spell out that
// layout, so a change to one must be made in all three. The decoder checks the header, then the
// protocol, then the exact size, and only after that reads the body. The first byte alone
// separates these messages from round messages, and the measured round trip sets the input delay
// and the host's starting wait.
constexpr size_t magicAt = 0;
constexpr size_t kindAt = 4;
constexpr size_t protocolAt = 5;
constexpr size_t versionAt = 7;
constexpr size_t bodyAt = connectHeaderSize;

// The whole size of each kind in this protocol.
size_t sizeOf(ConnectKind kind) {
    // RoundStart's 7 bytes are the round (2), the seed (4) and the parity (1), making 17 in all. A
    // kind without a case gives 0, which no message with a full header can match.
    switch (kind) {
        case ConnectKind::Hello:
        case ConnectKind::Welcome:
            return connectHeaderSize;
        case ConnectKind::Refusal:
        case ConnectKind::Ready:
            return connectHeaderSize + 1;
        case ConnectKind::Ping:
        case ConnectKind::Pong:
            return connectHeaderSize + 4;
        case ConnectKind::Rematch:
            return connectHeaderSize + 2;
        case ConnectKind::RoundStart:
            return connectHeaderSize + 7;
    }
    return 0;
}

bool knownKind(uint8_t kind) {
    // A range test, so it relies on the kinds being numbered without gaps from Hello to Rematch; a
    // kind added after Rematch is refused until the upper bound moves.
    return kind >= static_cast<uint8_t>(ConnectKind::Hello) &&
           kind <= static_cast<uint8_t>(ConnectKind::Rematch);
}

void putWord(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // Lowest byte first, whatever the machine's own order: 0x1234 in two bytes goes out as 0x34,
    // 0x12.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t wordAt(const uint8_t* data, int bytes) {
    uint32_t value = 0;
    // The cast comes before the shift because a plain byte would widen to a signed int, and a top
    // byte of 0x80 or more would not fit once shifted by 24. The caller must have checked that the
    // bytes are there.
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(data[i]) << (8 * i);
    return value;
}

constexpr int lanRoundTripMs = 20;
constexpr int nearRoundTripMs = 120;

}  // namespace

std::vector<uint8_t> encodeConnectMessage(const ConnectMessage& m) {
    std::vector<uint8_t> out(connectHeaderSize, 0);
    std::copy(connectMagic.begin(), connectMagic.end(), out.begin() + magicAt);
    out[kindAt] = static_cast<uint8_t>(m.kind);
    out[protocolAt] = static_cast<uint8_t>(m.protocol & 0xFF);
    out[protocolAt + 1] = static_cast<uint8_t>(m.protocol >> 8);
    out[versionAt] = m.version.major;
    out[versionAt + 1] = m.version.minor;
    out[versionAt + 2] = m.version.patch;
    switch (m.kind) {
        case ConnectKind::Refusal:
            out.push_back(static_cast<uint8_t>(m.reason));
            break;
        case ConnectKind::Ready:
            out.push_back(m.inputDelay);
            break;
        case ConnectKind::Ping:
        case ConnectKind::Pong:
            putWord(out, m.stamp, 4);
            break;
        case ConnectKind::Rematch:
            putWord(out, m.round, 2);
            break;
        case ConnectKind::RoundStart:
            putWord(out, m.round, 2);
            putWord(out, m.seed, 4);
            out.push_back(m.parity);
            break;
        default:
            break;
    }
    return out;
}

std::optional<ConnectMessage> decodeConnectMessage(const uint8_t* data, size_t size) {
    // Every header read below depends on this length check.
    if (data == nullptr || size < connectHeaderSize) return std::nullopt;
    if (!std::equal(connectMagic.begin(), connectMagic.end(), data + magicAt)) return std::nullopt;
    if (!knownKind(data[kindAt])) return std::nullopt;
    ConnectMessage m;
    m.kind = static_cast<ConnectKind>(data[kindAt]);
    m.protocol = static_cast<uint16_t>(data[protocolAt] | data[protocolAt + 1] << 8);
    m.version = {data[versionAt], data[versionAt + 1], data[versionAt + 2]};

    // This comes before the size check because another protocol may give the same kind a different
    // length. The caller still gets the sender's protocol and version, with the body left unread.
    if (m.protocol != onlineProtocolVersion) {
        // Another protocol: its header says who it is; the rest is not ours to read.
        if (m.kind != ConnectKind::Hello && m.kind != ConnectKind::Refusal) return std::nullopt;
        m.reason = RefusalReason::OtherProtocol;
        return m;
    }
    // An exact match, so the body reads below stay inside the data and trailing bytes are refused.
    if (size != sizeOf(m.kind)) return std::nullopt;
    switch (m.kind) {
        case ConnectKind::Refusal:
            if (data[bodyAt] != static_cast<uint8_t>(RefusalReason::OtherProtocol) &&
                data[bodyAt] != static_cast<uint8_t>(RefusalReason::GameRunning)) {
                return std::nullopt;
            }
            m.reason = static_cast<RefusalReason>(data[bodyAt]);
            break;
        case ConnectKind::Ready:
            if (data[bodyAt] > largestInputDelay) return std::nullopt;
            m.inputDelay = data[bodyAt];
            break;
        case ConnectKind::Ping:
        case ConnectKind::Pong:
            m.stamp = wordAt(data + bodyAt, 4);
            break;
        case ConnectKind::Rematch:
        case ConnectKind::RoundStart:
            m.round = static_cast<uint16_t>(wordAt(data + bodyAt, 2));
            if (m.round == 0) return std::nullopt;
            // A Rematch body ends after the round number; the seed and parity exist only in a
            // RoundStart.
            if (m.kind == ConnectKind::Rematch) break;
            m.seed = wordAt(data + bodyAt + 2, 4);
            m.parity = data[bodyAt + 6];
            if (m.parity > 1) return std::nullopt;
            break;
        default:
            break;
    }
    return m;
}

DatagramKind datagramKind(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size == 0) return DatagramKind::Unknown;
    // The magic's first byte is no version a round message has had.
    static_assert(connectMagic[0] != protocolVersion);
    // Connect means only that the first byte matches; the full magic is still checked when the
    // message is decoded.
    if (bytes[0] == connectMagic[0]) return DatagramKind::Connect;
    if (bytes[0] == protocolVersion) return DatagramKind::Round;
    return DatagramKind::Unknown;
}

int hostStartWaitMs(int roundTripMs) {
    constexpr int mostMs = static_cast<int>(online::hostStartWaitMostUs / 1000);
    // Clamping before halving keeps the result between 0 and the cap: 80 gives 40, 700 is cut to
    // 500 and gives 250, and a negative round trip gives 0.
    return std::clamp(roundTripMs, 0, 2 * mostMs) / 2;
}

int inputDelayForRoundTrip(int roundTripMs) {
    // Both limits are inclusive: 20 ms gives 0, 21 and 120 give 1, 121 gives 2.
    if (roundTripMs <= lanRoundTripMs) return 0;
    if (roundTripMs <= nearRoundTripMs) return 1;
    return 2;
}

}  // namespace quindle::online
