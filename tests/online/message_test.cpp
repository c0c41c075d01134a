// The messages of a network round as bytes: what is encoded comes back, and the decoder drops
// every message with a size, count, tick or input byte out of bounds.
#include <gtest/gtest.h>

#include "online/net_message.h"

namespace quindle::test {
namespace {

using online::decodeMessage;
using online::encodeMessage;
using online::NetMessage;
using enum InputAction;

// The ticks fit together so that each malformed case can break one rule of an otherwise valid
// message: the inputs cover ticks 1232 to 1234, ending at the sender's tick, and the checksums
// cover 1228 and 1229, before it.
NetMessage sample() {
    NetMessage m;
    m.senderTick = 1234;
    m.ackTick = 1230;
    m.firstInputTick = 1232;
    m.inputs = {{Left, false}, {Throw, false}, {None, true}};
    m.firstChecksumTick = 1228;
    m.checksums = {0xdeadbeef, 0x01020304};
    return m;
}

TEST(NetMessage, EncodedMessageDecodesToItself) {
    const NetMessage m = sample();
    const std::vector<uint8_t> bytes = encodeMessage(m);
    // In order: version, sender tick, acknowledgement, first input tick, input count, three inputs
    // of one byte, first checksum tick, checksum count, two checksums of four bytes.
    EXPECT_EQ(bytes.size(), 1u + 4 + 4 + 4 + 1 + 3 + 4 + 1 + 8);
    const auto back = decodeMessage(bytes.data(), bytes.size());
    // Stops the test here on a refusal, since the lines below dereference the result.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->senderTick, m.senderTick);
    EXPECT_EQ(back->ackTick, m.ackTick);
    EXPECT_EQ(back->firstInputTick, m.firstInputTick);
    EXPECT_EQ(back->inputs, m.inputs);
    EXPECT_EQ(back->firstChecksumTick, m.firstChecksumTick);
    EXPECT_EQ(back->checksums, m.checksums);

    NetMessage empty;  // the first message of a round: nothing acknowledged, nothing confirmed
    const std::vector<uint8_t> e = encodeMessage(empty);
    const auto none = decodeMessage(e.data(), e.size());
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->ackTick, -1);
    EXPECT_TRUE(none->inputs.empty());
}

TEST(NetMessage, MalformedMessagesAreRefused) {
    const std::vector<uint8_t> good = encodeMessage(sample());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Overwrites one byte and leaves the length alone. In the 30 bytes of the sample, 4 is the
    // sender tick's high byte, 13 the input count, 14 to 16 the inputs, and size - 9 = 21 the
    // checksum count.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    // Changes fields before encoding, so sizes and counts still agree and the tick bounds are what
    // is tested. The message is taken by value; each case starts from a fresh sample.
    auto changed = [](NetMessage m, auto change) {
        change(m);
        return encodeMessage(m);
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", {online::protocolVersion}},
        {"another version", with(0, online::protocolVersion + 1)},
        {"cut inside the inputs", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"cut inside the checksums", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte too many",
         [&] {
             // Everything before this byte is valid, so the decoder must also check that nothing
             // is left over.
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"an input byte no input has", with(14, 0x0a)},
        {"an input byte with a stray bit", with(15, 0x49)},
        {"more inputs than the count says", with(13, 2)},
        {"input count past the bound", with(13, 200)},
        {"checksum count past the bound", with(good.size() - 9, 9)},
        {"a negative sender tick", with(4, 0x80)},
        {"an acknowledgement below -1", changed(sample(), [](NetMessage& m) { m.ackTick = -2; })},
        {"inputs further on than the sender's tick allows",
         changed(sample(), [](NetMessage& m) { m.firstInputTick = m.senderTick + 2; })},
        {"checksums of ticks the sender has not run",
         changed(sample(), [](NetMessage& m) { m.firstChecksumTick = m.senderTick - 1; })},
        {"a tick past the bound",
         changed(sample(), [](NetMessage& m) { m.senderTick = NetMessage::maxTick + 1; })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeMessage(c.bytes.data(), c.bytes.size()).has_value()) << c.what;
    }
    // A null pointer is refused even with a nonzero length, before any byte is read.
    EXPECT_FALSE(decodeMessage(nullptr, 20).has_value());
}

}  // namespace
}  // namespace quindle::test
