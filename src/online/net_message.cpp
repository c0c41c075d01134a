// Encoding and checking the messages of a network round.
#include "online/net_message.h"

namespace quindle::online {

namespace {

// Turns a NetMessage into bytes and back. decodeMessage reads through Reader in the very order
// encodeMessage writes, so a change to one needs the same change in the other and in this sum: 19
// bytes, the size of a message with no inputs and no checksums. Decoding gives either a message
// that passed each check or nothing.
constexpr size_t fixedBytes = 1 + 4 + 4 + 4 + 1 + 4 + 1;

// Low byte first, whatever the machine's own order: 258 goes out as 2, 1, 0, 0.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads forward through the bytes; every read first checks that the bytes are there.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool has(size_t n) const { return size_ - at_ >= n; }
    // Neither this nor u32 looks at the bounds; decodeMessage must test the size, has() or left()
    // before each run of reads.
    uint8_t byte() { return bytes_[at_++]; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{bytes_[at_++]} << (8 * i);
        return v;
    }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

bool tickInRange(int64_t t) { return t >= 0 && t <= NetMessage::maxTick; }

}  // namespace

std::vector<uint8_t> encodeMessage(const NetMessage& m) {
    std::vector<uint8_t> out;
    out.reserve(fixedBytes + m.inputs.size() + 4 * m.checksums.size());
    out.push_back(protocolVersion);
    put32(out, static_cast<uint32_t>(m.senderTick));
    put32(out, static_cast<uint32_t>(m.ackTick));
    put32(out, static_cast<uint32_t>(m.firstInputTick));
    // The count has a single byte, so the caller keeps the list short enough; decodeMessage
    // refuses more than maxInputs.
    out.push_back(static_cast<uint8_t>(m.inputs.size()));
    for (const TickInput& in : m.inputs) out.push_back(in.toByte());
    put32(out, static_cast<uint32_t>(m.firstChecksumTick));
    out.push_back(static_cast<uint8_t>(m.checksums.size()));
    for (uint32_t c : m.checksums) put32(out, c);
    return out;
}

std::optional<NetMessage> decodeMessage(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < fixedBytes) return std::nullopt;
    Reader r(bytes, size);
    if (r.byte() != protocolVersion) return std::nullopt;
    NetMessage m;
    // The cast to int32_t brings back the sign, so an ackTick of -1 survives the trip; the
    // widening to int64_t keeps the sums below from overflowing.
    const int64_t sender = static_cast<int32_t>(r.u32());
    const int64_t ack = static_cast<int32_t>(r.u32());
    const int64_t firstInput = static_cast<int32_t>(r.u32());
    if (!tickInRange(sender) || !tickInRange(firstInput) || ack < -1 || ack > NetMessage::maxTick)
        return std::nullopt;
    const size_t inputCount = r.byte();
    if (inputCount > NetMessage::maxInputs || !r.has(inputCount)) return std::nullopt;
    // The sender cannot have inputs further on than its tick and the largest delay.
    if (inputCount > 0 &&
        firstInput + static_cast<int64_t>(inputCount) - 1 > sender + NetMessage::maxInputLead)
        return std::nullopt;
    m.inputs.reserve(inputCount);
    for (size_t i = 0; i < inputCount; ++i) {
        const std::optional<TickInput> in = TickInput::fromByte(r.byte());
        if (!in) return std::nullopt;
        m.inputs.push_back(*in);
    }
    // The size test at the top does not cover these five bytes once inputs are present: 19 bytes
    // claiming 3 inputs leave only 2 here.
    if (!r.has(5)) return std::nullopt;
    // With a sender tick of 10 and a first checksum tick of 8, two checksums pass the test below
    // and three do not.
    const int64_t firstChecksum = static_cast<int32_t>(r.u32());
    const size_t checksumCount = r.byte();
    // An exact match, so bytes left over at the end are refused as well as missing ones.
    if (checksumCount > NetMessage::maxChecksums || r.left() != 4 * checksumCount)
        return std::nullopt;
    // Only ticks the sender has run can be confirmed there.
    if (!tickInRange(firstChecksum) ||
        (checksumCount > 0 && firstChecksum + static_cast<int64_t>(checksumCount) > sender))
        return std::nullopt;
    m.checksums.reserve(checksumCount);
    for (size_t i = 0; i < checksumCount; ++i) m.checksums.push_back(r.u32());
    m.senderTick = static_cast<int32_t>(sender);
    m.ackTick = static_cast<int32_t>(ack);
    m.firstInputTick = static_cast<int32_t>(firstInput);
    m.firstChecksumTick = static_cast<int32_t>(firstChecksum);
    return m;
}

}  // namespace quindle::online
