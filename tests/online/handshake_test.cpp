// The connection messages as bytes: what each kind encodes to, and what the decoder refuses.
#include "online/handshake.h"

#include <gtest/gtest.h>

#include <vector>

namespace quindle::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds connection messages, encodes them and decodes the bytes again, to pin down the layout and
// what the decoder turns away. This helper sets the kind and version 1.4.0 and leaves the other
// fields at their defaults; a test then fills in what its kind carries. Some malformed cases are
// made by changing bytes after encoding, so the bad value reaches the decoder directly.
online::ConnectMessage message(online::ConnectKind kind) {
    online::ConnectMessage m;
    m.kind = kind;
    m.version = {1, 4, 0};
    return m;
}

TEST(Handshake, EachKindHasItsExactBytesAndReadsBackTheSame) {
    online::ConnectMessage ping = message(online::ConnectKind::Ping);
    // Four different bytes, so a wrong byte order would show: the low byte goes first, as 78 56 34
    // 12.
    ping.stamp = 0x12345678;
    online::ConnectMessage ready = message(online::ConnectKind::Ready);
    ready.inputDelay = 3;
    online::ConnectMessage start = message(online::ConnectKind::RoundStart);
    start.round = 0x0102;
    start.seed = 0xCAFEF00D;
    start.parity = 1;
    online::ConnectMessage again = message(online::ConnectKind::Rematch);
    again.round = 3;
    online::ConnectMessage busy = message(online::ConnectKind::Refusal);
    busy.reason = online::RefusalReason::GameRunning;
    struct Case {
        online::ConnectMessage m;
        Bytes bytes;
    };
    const Bytes header = {'Q', 'N', 'D', 'L'};
    // Puts the common 10 bytes before a body: 4 of magic, the kind, the protocol number low byte
    // first, and 3 of version. A RoundStart adds 7 more: 2 for the round, 4 for the seed and 1 for
    // the parity.
    auto with = [&](uint8_t kind, Bytes body) {
        Bytes b = header;
        b.insert(b.end(), {kind, online::onlineProtocolVersion & 0xFF,
                           online::onlineProtocolVersion >> 8, 1, 4, 0});
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    const Case cases[] = {
        {message(online::ConnectKind::Hello), with(1, {})},
        {message(online::ConnectKind::Welcome), with(2, {})},
        {busy, with(3, {2})},
        {ping, with(4, {0x78, 0x56, 0x34, 0x12})},
        {ready, with(6, {3})},
        {start, with(7, {0x02, 0x01, 0x0D, 0xF0, 0xFE, 0xCA, 1})},
        {again, with(8, {3, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m.kind));
        EXPECT_EQ(online::encodeConnectMessage(c.m), c.bytes);
        const auto back = online::decodeConnectMessage(c.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, c.m.kind);
        EXPECT_EQ(back->version, c.m.version);
        EXPECT_EQ(back->protocol, online::onlineProtocolVersion);
        // Fields that a kind does not carry are compared too; they must come back at the defaults
        // they had before encoding.
        EXPECT_EQ(back->stamp, c.m.stamp);
        EXPECT_EQ(back->inputDelay, c.m.inputDelay);
        EXPECT_EQ(back->seed, c.m.seed);
        EXPECT_EQ(back->parity, c.m.parity);
        // Only these two kinds have a round in their bodies, so the number is compared for them
        // alone.
        if (c.m.kind == online::ConnectKind::RoundStart ||
            c.m.kind == online::ConnectKind::Rematch) {
            EXPECT_EQ(back->round, c.m.round);
        }
        if (c.m.kind == online::ConnectKind::Refusal) {
            EXPECT_EQ(back->reason, c.m.reason);
        }
    }
}

TEST(Handshake, MalformedBytesAreDropped) {
    online::ConnectMessage ping = message(online::ConnectKind::Ping);
    const Bytes good = online::encodeConnectMessage(ping);
    // Works on a copy of the good Ping, so each case differs from a valid message in one byte.
    // Offsets 0 to 3 are the magic and 4 is the kind.
    auto changed = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes shorter(good.begin(), good.end() - 1);
    Bytes readyTooSlow = online::encodeConnectMessage(message(online::ConnectKind::Ready));
    // The delay is the last byte of a Ready. One above the largest must be refused, not lowered to
    // fit.
    readyTooSlow.back() = online::largestInputDelay + 1;
    // The call needs no online:: because the argument's type lives in that namespace.
    Bytes oddReason = encodeConnectMessage(message(online::ConnectKind::Refusal));
    oddReason.back() = 9;
    Bytes oddParity = encodeConnectMessage(message(online::ConnectKind::RoundStart));
    oddParity.back() = 2;
    // Round 0 is refused in both kinds that carry a round, so a valid round number starts at 1.
    online::ConnectMessage roundZero = message(online::ConnectKind::Rematch);
    roundZero.round = 0;
    online::ConnectMessage startZero = message(online::ConnectKind::RoundStart);
    startZero.round = 0;
    // The cut header has 9 of its 10 bytes. The round's bytes are 14 long, the same as a Ping, so
    // length alone cannot rule them out; they lack the magic.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"nothing", {}},
        {"header cut", Bytes(good.begin(), good.begin() + 9)},
        {"one byte short", shorter},
        {"one byte long", longer},
        {"another magic", changed(0, 'X')},
        {"magic's last byte", changed(3, 'M')},
        {"kind 0", changed(4, 0)},
        {"kind 9", changed(4, 9)},
        {"kind 255", changed(4, 255)},
        {"delay past the most", readyTooSlow},
        {"unknown reason", oddReason},
        {"parity 2", oddParity},
        {"rematch of round 0", encodeConnectMessage(roundZero)},
        {"start of round 0", online::encodeConnectMessage(startZero)},
        {"a round's bytes", Bytes{1, 0, 0, 0, 5, 0, 0, 0, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(online::decodeConnectMessage(bytes)) << what;
    }
    // The length claims a full header, so the null pointer itself has to be caught before any byte
    // is read.
    EXPECT_FALSE(online::decodeConnectMessage(nullptr, 10));
}

// A game of another protocol still names its version in a Hello or a Refusal, whatever it
// added behind the header; nothing else of it is read.
TEST(Handshake, AnotherProtocolIsReadOnlyForWhoItIs) {
    online::ConnectMessage hello = message(online::ConnectKind::Hello);
    hello.protocol = online::onlineProtocolVersion + 1;
    Bytes bytes = online::encodeConnectMessage(hello);
    // A single extra byte is enough to drop a Ping of our own protocol, but here six must not stop
    // the Hello from being read.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});  // whatever that protocol adds
    const auto read = online::decodeConnectMessage(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, online::ConnectKind::Hello);
    EXPECT_EQ(read->protocol, online::onlineProtocolVersion + 1);
    EXPECT_EQ(versionText(read->version), "1.4.0");

    online::ConnectMessage refusal = message(online::ConnectKind::Refusal);
    // Protocol 0 tries a number other than our own from below, where the Hello used one above. The
    // reason is not set here, and the decoder must report OtherProtocol.
    refusal.protocol = 0;
    const auto no = online::decodeConnectMessage(online::encodeConnectMessage(refusal));
    ASSERT_TRUE(no);
    EXPECT_EQ(no->reason, online::RefusalReason::OtherProtocol);

    // These kinds belong to a connection between equal protocols, so under another number they are
    // dropped even though their bytes are otherwise well formed.
    for (online::ConnectKind kind : {online::ConnectKind::Welcome, online::ConnectKind::Ping,
                                     online::ConnectKind::Pong, online::ConnectKind::Ready}) {
        online::ConnectMessage other = message(kind);
        other.protocol = online::onlineProtocolVersion + 1;
        EXPECT_FALSE(online::decodeConnectMessage(online::encodeConnectMessage(other)))
            << static_cast<int>(kind);
    }
}

// The pairs sit on both sides of each step: up to 20 ms gives 0, 21 to 120 gives 1, and 121 gives
// 2. At 400 ms the delay is still 2, so it does not keep growing in step with the trip.
TEST(Handshake, InputDelayFollowsTheRoundTrip) {
    const std::pair<int, int> cases[] = {{0, 0},   {20, 0},  {21, 1}, {80, 1},
                                         {120, 1}, {121, 2}, {400, 2}};
    for (const auto& [trip, delay] : cases) {
        EXPECT_EQ(online::inputDelayForRoundTrip(trip), delay) << trip << " ms";
    }
}

}  // namespace
}  // namespace quindle::test
