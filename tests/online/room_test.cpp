// The room code and the room's messages: the code's grammar, and what the decoder takes and
// refuses of messages a server or a stranger may have damaged.
#include "online/room_code.h"
#include "online/meeting_setting.h"
#include "platform/room_link.h"
#include "platform/room_message.h"
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quindle::test {
namespace {

// Holds the text formats of meeting by room to their exact rules: the code a player types, the
// messages two games exchange through the room, and the server named in the settings or on the
// command line. Most tests are tables of an input and the answer expected, with refusals
// outnumbering what is taken. Where there is both a writer and a reader, such as encodeRoomMessage
// and decodeRoomMessage, the output of one is also given to the other, so the two have to be
// changed together.
TEST(RoomCode, TypedCodesAreTakenInEitherCaseAndNothingElseIs) {
    struct Case {
        const char* typed;
        const char* code;  // nullptr: refused
    };
    const Case cases[] = {
        {"K7Q2XD", "K7Q2XD"},
        {"k7q2xd", "K7Q2XD"},
        {"kQ7x2D", "KQ7X2D"},
        {"K7Q2X", nullptr},           // too short
        {"K7Q2XDD", nullptr},         // too long
        {"K7Q2XA", nullptr},          // a vowel
        {"K7Q2X0", nullptr},          // zero, like O
        {"K7Q2X1", nullptr},          // one, like I and L
        {"K7Q2XL", nullptr},
        {"K7Q2XO", nullptr},
        {"K7Q2XY", nullptr},
        {"K7Q.XD", nullptr},          // an address has a full stop
        {"K7:2XD", nullptr},          // or a colon
        {"K7Q2X ", nullptr},
        {"", nullptr},
        {"K7Q2X\xC4", nullptr},
    };
    for (const Case& c : cases) {
        const auto code = online::parseRoomCode(c.typed);
        // A refused code has no value, so this is asserted before the code is read.
        if (c.code) {
            ASSERT_TRUE(code.has_value()) << c.typed;
            EXPECT_EQ(*code, c.code) << c.typed;
        } else {
            EXPECT_FALSE(code.has_value()) << c.typed;
        }
    }
    EXPECT_EQ(online::roomNameOf("K7Q2XD"), "k7q2xd");
}

TEST(RoomCode, TheAlphabetHasNoVowelsNoLookAlikesAndNoRepeats) {
    // A set drops repeats, so equal sizes mean that no character is there twice. A repeated one
    // would also be drawn twice as often.
    const std::set<char> letters(online::roomCodeAlphabet.begin(), online::roomCodeAlphabet.end());
    EXPECT_EQ(letters.size(), online::roomCodeAlphabet.size());
    // The list below names nine different characters. Of the 36 capitals and digits that leaves
    // 27, so a floor of 26 allows one more to be dropped.
    EXPECT_GE(online::roomCodeAlphabet.size(), 26u);
    for (char c : std::string("AEIOUY01LO")) EXPECT_EQ(letters.count(c), 0u) << c;
}

TEST(RoomCode, RandomBytesMakeCodesWithoutBias) {
    // Bytes at or above the largest multiple of the alphabet's size are skipped.
    const size_t n = online::roomCodeAlphabet.size();
    // With 26 characters this is 256 / 26 * 26 = 234, and bytes 234 to 255 are skipped. Taking
    // them too would make the first 22 characters more likely than the rest. The cast holds as
    // long as the size does not divide 256: with 32 the limit would be 256 and wrap to 0.
    const uint8_t limit = static_cast<uint8_t>(256 / n * n);
    // 255 and the limit itself are passed over, which leaves exactly the six bytes a code needs.
    // The byte n is the first to wrap round and gives character 0 again, so the code is made of
    // characters 0, 1, 0, 2, 3 and 4.
    const uint8_t skipped[] = {255, limit, 0, 1, static_cast<uint8_t>(n), 2, 3, 4};
    const auto code = online::roomCodeFromRandom(skipped, sizeof skipped);
    ASSERT_TRUE(code.has_value());
    const std::string expected = {online::roomCodeAlphabet[0], online::roomCodeAlphabet[1],
                                  online::roomCodeAlphabet[0], online::roomCodeAlphabet[2],
                                  online::roomCodeAlphabet[3], online::roomCodeAlphabet[4]};
    EXPECT_EQ(*code, expected);
    EXPECT_TRUE(online::parseRoomCode(*code).has_value());
    // Too few usable bytes: no code rather than a short one.
    const uint8_t few[] = {0, 1, 2, 255, 254, 3};
    EXPECT_FALSE(online::roomCodeFromRandom(few, sizeof few).has_value());
    // Every byte below the limit is used: each character as often as any other.
    std::vector<int> seen(n, 0);
    // Puts each usable byte first in turn and counts the character it gives. With 26 characters
    // the 234 bytes give each one 9 times.
    for (unsigned b = 0; b < limit; ++b) {
        // Six bytes are just enough, so a single one skipped by mistake would leave no code to
        // read from.
        const uint8_t bytes[6] = {static_cast<uint8_t>(b), 0, 0, 0, 0, 0};
        ++seen[online::roomCodeAlphabet.find(online::roomCodeFromRandom(bytes, 6)->front())];
    }
    for (int count : seen) EXPECT_EQ(count, limit / static_cast<int>(n));
}

// Sets no kind, so it relies on a new RoomMessage being an offer. The user name of 4 characters
// and the password of 22 are the shortest that ICE allows, so one character less must be refused.
RoomMessage offer() {
    RoomMessage m;
    m.iceUser = "aB3+";
    m.icePassword = "abcdefghijklmnopqrstu/";
    m.candidates = {
        {"1", 2130706431u, 0xC0A8010Au, 47000, CandidateKind::Host},
        {"2", 1694498815u, 0xCB007107u, 61000, CandidateKind::ServerReflexive},
        {"3", 16777215u, 0xC6120005u, 49160, CandidateKind::Relayed},
    };
    return m;
}

// The same offer as text. The addresses above are numbers with the first part in the highest byte:
// 0xC0A8010A is 192, 168, 1, 10. The decoder wants the U line before the P line and the candidates
// after both.
constexpr const char* offerText =
    "QUINDLE MEET 1 OFFER\n"
    "U aB3+\n"
    "P abcdefghijklmnopqrstu/\n"
    "C 1 2130706431 192.168.1.10 47000 host\n"
    "C 2 1694498815 203.0.113.7 61000 srflx\n"
    "C 3 16777215 198.18.0.5 49160 relay\n";

TEST(RoomMessages, AnOfferAndBusyHaveTheirExactTextAndReadBackTheSame) {
    EXPECT_EQ(encodeRoomMessage(offer()), offerText);
    const RoomDecoded decoded = decodeRoomMessage(offerText);
    ASSERT_TRUE(decoded.message.has_value());
    EXPECT_EQ(*decoded.message, offer());

    RoomMessage busy;
    busy.kind = RoomMessageKind::Busy;
    EXPECT_EQ(encodeRoomMessage(busy), "QUINDLE MEET 1 BUSY\n");
    EXPECT_EQ(decodeRoomMessage("QUINDLE MEET 1 BUSY\n").message, busy);
}

TEST(RoomMessages, DamagedAndOversizedMessagesAreRefusedWithTheirFault) {
    const std::string head = "QUINDLE MEET 1 OFFER\nU aB3+\nP abcdefghijklmnopqrstu/\n";
    const std::string good = "C 1 2130706431 192.168.1.10 47000 host\n";
    std::string many = head;
    // Runs one past the limit on purpose, so this message has exactly one candidate too many.
    for (size_t i = 0; i <= mostRoomCandidates; ++i) many += good;
    // The start is a good offer and the tail is not, yet the fault expected is TooLong, so the
    // length has to be judged before the lines are.
    std::string huge = head + good + std::string(longestRoomMessage, 'x');
    using F = RoomMessageFault;
    struct Case {
        std::string text;
        F fault;
    };
    // Messages with a bad user name, a bad password or swapped lines still carry a good candidate,
    // so that a lack of candidates is not what refuses them. Several numbers sit just past a
    // limit: 4294967296 is one more than 32 bits hold, 65536 one more than the highest port, and
    // 33 characters one more than ICE allows a foundation. The last case gives its length, 27,
    // because a string made from the literal alone would end at the zero byte inside it.
    const Case cases[] = {
        {"", F::NotOurs},
        {"hello", F::NotOurs},
        {"quindle meet 1 OFFER\n", F::NotOurs},
        {huge, F::TooLong},
        {"QUINDLE MEET 2 OFFER\n", F::OtherVersion},
        {"QUINDLE MEET 01 BUSY\n", F::Malformed},
        {"QUINDLE MEET 1 BUSY", F::Malformed},           // no line end
        {"QUINDLE MEET 1 BUSY\r\n", F::Malformed},
        {"QUINDLE MEET 1 BUSY\nC x\n", F::Malformed},
        {"QUINDLE MEET 1 LEAVE\n", F::Malformed},
        {"QUINDLE MEET 1 OFFER\n", F::Malformed},
        {"QUINDLE MEET 1 OFFER\nP abcdefghijklmnopqrstu/\nU aB3+\n" + good, F::Malformed},
        {"QUINDLE MEET 1 OFFER\nU aB3+ \nP abcdefghijklmnopqrstu/\n" + good, F::Malformed},
        {"QUINDLE MEET 1 OFFER\nU aB3\nP abcdefghijklmnopqrstu/\n" + good, F::BadCredentials},
        {"QUINDLE MEET 1 OFFER\nU aB3-\nP abcdefghijklmnopqrstu/\n" + good, F::BadCredentials},
        {"QUINDLE MEET 1 OFFER\nU aB3+\nP short\n" + good, F::BadCredentials},
        {"QUINDLE MEET 1 OFFER\nU aB3+\nP " + std::string(129, 'p') + "\n" + good,
         F::BadCredentials},
        {head, F::NoCandidates},
        {many, F::TooManyCandidates},
        {head + "X 1 2130706431 192.168.1.10 47000 host\n", F::Malformed},
        {head + "C 1 2130706431 192.168.1.10 47000 host\n\n", F::Malformed},
        {head + "C 1 2130706431 192.168.1.10  47000 host\n", F::BadCandidate},
        {head + "C 1 2130706431 192.168.1.10 47000\n", F::BadCandidate},
        {head + "C 1 2130706431 192.168.1.10 47000 host x\n", F::BadCandidate},
        {head + "C 1 2130706431 192.168.1.10 47000 bridge\n", F::BadCandidate},
        {head + "C 1 4294967296 192.168.1.10 47000 host\n", F::BadCandidate},
        {head + "C 1 -1 192.168.1.10 47000 host\n", F::BadCandidate},
        {head + "C 1 012 192.168.1.10 47000 host\n", F::BadCandidate},
        {head + "C 1 1 192.168.1.10 0 host\n", F::BadCandidate},
        {head + "C 1 1 192.168.1.10 65536 host\n", F::BadCandidate},
        {head + "C 1 1 192.168.1.010 47000 host\n", F::BadCandidate},
        {head + "C 1 1 192.168.1.256 47000 host\n", F::BadCandidate},
        {head + "C 1 1 192.168.1 47000 host\n", F::BadCandidate},
        {head + "C 1 1 192.168.1.1.1 47000 host\n", F::BadCandidate},
        {head + "C 1 1 192.168..1 47000 host\n", F::BadCandidate},
        {head + "C 1 1 ::1 47000 host\n", F::BadCandidate},
        {head + "C 1 1 example.org 47000 host\n", F::BadCandidate},
        {head + "C 1 1 0.0.0.0 47000 host\n", F::BadCandidate},
        {head + "C 1 1 224.0.0.1 47000 host\n", F::BadCandidate},
        {head + "C 1 1 255.255.255.255 47000 host\n", F::BadCandidate},
        {head + "C " + std::string(33, 'f') + " 1 10.0.0.1 47000 host\n", F::BadCandidate},
        {head + "C f-1 1 10.0.0.1 47000 host\n", F::BadCandidate},
        {head + std::string("C 1 1 10.0.0.1 47000 ho\0st\n", 27), F::Malformed},
    };
    for (const Case& c : cases) {
        const RoomDecoded decoded = decodeRoomMessage(c.text);
        EXPECT_FALSE(decoded.message.has_value()) << c.text;
        // Checked for each case, because a refusal for the wrong reason would hide that the
        // intended check no longer works.
        EXPECT_EQ(decoded.fault, c.fault) << c.text;
    }
    // The most candidates an offer may have is taken; the encoder never writes more.
    std::string full = head;
    // One fewer than in the refused message above, so the two pin the limit from both sides. The
    // lines are all alike, so equal candidates are counted and not refused.
    for (size_t i = 0; i < mostRoomCandidates; ++i) full += good;
    EXPECT_TRUE(decodeRoomMessage(full).message.has_value());
    RoomMessage big = offer();
    // Copies of the first candidate bring the list to three over the limit. The encoder has to
    // leave the surplus out, or its own message would come back as TooManyCandidates.
    big.candidates.resize(mostRoomCandidates + 3, big.candidates[0]);
    const RoomDecoded back = decodeRoomMessage(encodeRoomMessage(big));
    ASSERT_TRUE(back.message.has_value());
    EXPECT_EQ(back.message->candidates.size(), mostRoomCandidates);
}

TEST(RoomMessages, AddressesParseStrictlyAndFormatBack) {
    EXPECT_EQ(parseIpv4("0.0.0.0"), 0u);
    EXPECT_EQ(parseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    EXPECT_EQ(parseIpv4("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(formatIpv4(0xCB007107u), "203.0.113.7");
    // Each part must be plain decimal from 0 to 255 without sign, blank or leading zero, and there
    // must be exactly four.
    for (const char* bad : {"1.2.3", "1.2.3.4.", ".1.2.3", "1.2.3.+4", "1.2.3.4 ", "01.2.3.4",
                            "1.2.3.4444", "a.b.c.d", ""})
        EXPECT_FALSE(parseIpv4(bad).has_value()) << bad;
}

}  // namespace
}  // namespace quindle::test

namespace quindle::test {
namespace {

TEST(MeetingServerSetting, TheLastGoodLineOfTheSettingsFileNamesTheServer) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: none
        uint16_t port;
    };
    // A good line starts in the first column with the whole word, and its host comes back in small
    // letters. Blanks and a carriage return at the end are dropped, a missing port becomes
    // defaultMeetingPort, and port 0 spoils the line. Of two good lines the later one counts.
    const Case cases[] = {
        {"", nullptr, 0},
        {"meeting-server meet.example.org\n", "meet.example.org", defaultMeetingPort},
        {"# a comment\nmeeting-server Meet.Example.org:5300  \r\n", "meet.example.org", 5300},
        {"meeting-server a.example\nmeeting-server 10.0.0.2:47530\n", "10.0.0.2", 47530},
        {"meeting-server\n", nullptr, 0},
        {"meeting-server bad host\n", nullptr, 0},
        {"meeting-server a.example:0\n", nullptr, 0},
        {"  meeting-server a.example\n", nullptr, 0},
        {"meeting-serverx a.example\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto server = online::meetingServerInSettings(c.text);
        if (!c.host) {
            EXPECT_FALSE(server.has_value()) << c.text;
            // Without a server there is no host or port to compare, so the port in such a case is
            // not looked at.
            continue;
        }
        ASSERT_TRUE(server.has_value()) << c.text;
        EXPECT_EQ(server->host, c.host);
        EXPECT_EQ(server->port, c.port);
    }
}

TEST(MeetingServerSetting, TheCommandLineTakesAServerAndAnAuthority) {
    // Covers both ways to give a value, as the next argument and after an equals sign. The room
    // code and the server come back as typed: the code is still in small letters and the port
    // still part of the text.
    const CommandLine line =
        parseCommandLine({"--join", "k7q2xd", "--meeting-server", "meet.example.org:5300",
                          "--meeting-ca=ca.pem"});
    EXPECT_EQ(line.action, CommandLine::Action::Play);
    EXPECT_EQ(line.online.joinAddress, "k7q2xd");
    EXPECT_EQ(line.online.meetingServer, "meet.example.org:5300");
    EXPECT_EQ(line.online.meetingCa, "ca.pem");
    EXPECT_EQ(parseCommandLine({"--meeting-server"}).action, CommandLine::Action::Wrong);
    // The part after the colon is not a number, so the server is refused while the command line is
    // read and not when it is first used.
    EXPECT_EQ(parseCommandLine({"--meeting-server", "a:b"}).action, CommandLine::Action::Wrong);
    EXPECT_EQ(parseCommandLine({"--meeting-ca"}).action, CommandLine::Action::Wrong);
}

}  // namespace
}  // namespace quindle::test
