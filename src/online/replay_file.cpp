// Writing and checking replay files, and playing them through.
#include "online/replay_file.h"

#include <array>
#include <cstring>

#include "online/net_message.h"

namespace quindle::online {

namespace {

// An array of eight characters with no closing zero, so sizeof magic counts just the bytes that
// are written and compared.
constexpr char magic[8] = {'Q', 'N', 'D', 'L', 'R', 'P', 'L', 'Y'};
constexpr uint8_t formatVersion = 1;
constexpr size_t maxVersionLength = 32;
// magic, format, protocol, version length; then seed, parity, tick count; CRC at the end
constexpr size_t leadBytes = sizeof magic + 3;
constexpr size_t startBytes = 4 + 1 + 4;
constexpr size_t crcBytes = 4;

// Entry i is what eight shift steps, lowest bit first, make of the byte value i; crc32 then needs
// one lookup per byte.
std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// The usual CRC-32: starts from all ones and is inverted at the end. The table is built on the
// first call and kept.
uint32_t crc32(const uint8_t* bytes, size_t size) {
    static const std::array<uint32_t, 256> table = crcTable();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01. get32
// reads the same order.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// Tick t holds player 1's byte at 2t and player 2's at 2t + 1. The caller keeps t below ticks(); a
// byte that is no input reads as the default one.
TickInputs Replay::tick(size_t t) const {
    TickInputs in{};
    for (size_t p = 0; p < 2; ++p) {
        in[p] = TickInput::fromByte(inputBytes[2 * t + p]).value_or(TickInput{});
    }
    return in;
}

Replay Replay::of(uint32_t seed, int32_t parity, const std::vector<TickInputs>& ticks) {
    // Any parity but 0 becomes 1, since decodeReplay refuses values above 1.
    Replay r{seed, parity == 0 ? 0 : 1, {}};
    r.inputBytes.reserve(2 * ticks.size());
    for (const TickInputs& t : ticks) {
        r.inputBytes.push_back(t[0].toByte());
        r.inputBytes.push_back(t[1].toByte());
    }
    return r;
}

std::vector<uint8_t> encodeReplay(const Replay& r, const std::string& version) {
    std::vector<uint8_t> out(magic, magic + sizeof magic);
    out.push_back(formatVersion);
    out.push_back(protocolVersion);
    out.push_back(static_cast<uint8_t>(version.size()));
    out.insert(out.end(), version.begin(), version.end());
    put32(out, r.seed);
    out.push_back(static_cast<uint8_t>(r.parity == 0 ? 0 : 1));
    put32(out, static_cast<uint32_t>(r.ticks()));
    // Exactly two bytes for each tick announced above: decodeReplay refuses both a shortfall and a
    // surplus.
    out.insert(out.end(), r.inputBytes.begin(), r.inputBytes.begin() + 2 * r.ticks());
    // Must come last, as it covers every byte before it.
    put32(out, crc32(out.data(), out.size()));
    return out;
}

// The order of the checks matters: each length is checked before the bytes it covers are read. On
// failure only problem is set.
ReadReplay decodeReplay(const uint8_t* bytes, size_t size, const std::string& version) {
    ReadReplay result;
    auto fail = [&result](std::string problem) {
        result.problem = std::move(problem);
        return result;
    };
    if (bytes == nullptr || size < leadBytes || std::memcmp(bytes, magic, sizeof magic) != 0)
        return fail("not a Quindle replay");
    if (size > maxReplayBytes) return fail("too large to be a Quindle replay");
    const uint8_t format = bytes[sizeof magic];
    if (format != formatVersion)
        return fail("a replay of format " + std::to_string(format) + "; this game reads format " +
                    std::to_string(formatVersion));
    const uint8_t protocol = bytes[sizeof magic + 1];
    const size_t versionLength = bytes[sizeof magic + 2];
    // With a version of 5 characters the least size is 11 + 5 + 9 + 4 = 29 bytes. Without this
    // check the subtraction for present could wrap around.
    if (versionLength == 0 || versionLength > maxVersionLength ||
        size < leadBytes + versionLength + startBytes + crcBytes)
        return fail("cut short before its ticks");
    std::string recorded;
    for (size_t i = 0; i < versionLength; ++i) {
        const char c = static_cast<char>(bytes[leadBytes + i]);
        // Bytes above 127 fail whether char is signed (below the space) or unsigned (above the
        // tilde).
        if (c < ' ' || c > '~') return fail("damaged: its game version is not text");
        recorded.push_back(c);
    }
    if (recorded != version || protocol != protocolVersion)
        return fail("recorded by Quindle " + recorded + " (protocol " + std::to_string(protocol) +
                    "); this is Quindle " + version + " (protocol " +
                    std::to_string(protocolVersion) + ")");

    const uint8_t* start = bytes + leadBytes + versionLength;
    const uint32_t seed = get32(start);
    const uint8_t parity = start[4];
    // Held in 64 bits so that doubling cannot wrap: 0x80000000 ticks doubled in 32 bits would give
    // 0 and pass for an empty replay.
    const uint64_t ticks = get32(start + 5);
    const size_t tickBytesAt = leadBytes + versionLength + startBytes;
    const uint64_t present = size - tickBytesAt - crcBytes;
    if (present < 2 * ticks)
        return fail("cut short: " + std::to_string(ticks) + " ticks announced, " +
                    std::to_string(present / 2) + " there");
    if (present > 2 * ticks) return fail("damaged: bytes after its last tick");
    if (crc32(bytes, size - crcBytes) != get32(bytes + size - crcBytes))
        return fail("damaged: its checksum does not match its contents");
    if (parity > 1) return fail("damaged: the tick parity is " + std::to_string(parity));

    for (uint64_t i = 0; i < 2 * ticks; ++i) {
        // Byte i = 5 is reported as tick 2 of player 2.
        if (!TickInput::fromByte(bytes[tickBytesAt + i]))
            return fail("damaged: tick " + std::to_string(i / 2) + " of player " +
                        std::to_string(i % 2 + 1) + " holds no input");
    }
    Replay r;
    r.seed = seed;
    r.parity = parity;
    r.inputBytes.assign(bytes + tickBytesAt, bytes + tickBytesAt + 2 * ticks);
    result.replay = std::move(r);
    return result;
}

// The visitor, if there is one, sees the starting state as tick -1, then the state after each
// tick. An empty result means every tick was played, even if the round is still running.
std::string playReplay(const Replay& replay, const ReplayVisitor& each) {
    TickEffects effects;
    NetSnapshot s = startNetRound(replay.seed, replay.parity, effects);
    if (each) each(-1, s, effects);
    for (size_t t = 0; t < replay.ticks(); ++t) {
        // Checked before each tick, so a round may end on the last one. If tick 9 ends it and a
        // tick 10 follows, the message names tick 9.
        if (s.round.outcome != RoundRunning) {
            return "damaged: the round ends at tick " + std::to_string(t - 1) +
                   ", before the replay's last tick";
        }
        tickNetRound(s, replay.tick(t), effects);
        if (each) each(static_cast<int32_t>(t), s, effects);
    }
    return "";
}

}  // namespace quindle::online
