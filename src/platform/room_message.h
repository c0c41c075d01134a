// What two games say to each other inside the meeting room: the guest's and the host's ICE
// offer (credentials and candidates), and the host's word to a third player that a game is
// running. The room is a server and a player we do not control, so the decoder takes only
// messages of bounded size and strictly checked fields; anything else is dropped and counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

constexpr uint16_t roomProtocolVersion = 1;
// The longest message either side sends or takes: a full offer is well under half of it.
constexpr size_t longestRoomMessage = 2048;
// The most candidates an offer carries: a host's few interfaces, the server-reflexive and
// relayed ones.
constexpr size_t mostRoomCandidates = 12;
// ICE's user fragment and password: RFC 8445's ice-chars, within these lengths.
constexpr size_t shortestIceUser = 4, longestIceUser = 64;
constexpr size_t shortestIcePassword = 22, longestIcePassword = 128;
constexpr size_t longestFoundation = 32;

enum class CandidateKind { Host, ServerReflexive, PeerReflexive, Relayed };

struct RoomCandidate {
    std::string foundation;  // 1..32 ice-chars
    uint32_t priority = 0;
    uint32_t address = 0;  // IPv4, the first octet in the high byte; never 0.0.0.0 or multicast
    uint16_t port = 0;     // 1..65535
    CandidateKind kind = CandidateKind::Host;
    bool operator==(const RoomCandidate&) const = default;
};

enum class RoomMessageKind { Offer, Busy };

struct RoomMessage {
    RoomMessageKind kind = RoomMessageKind::Offer;
    // An offer's; empty in Busy.
    std::string iceUser;
    std::string icePassword;
    std::vector<RoomCandidate> candidates;  // 1..mostRoomCandidates in an offer
    bool operator==(const RoomMessage&) const = default;
};

enum class RoomMessageFault {
    None,
    TooLong,            // over longestRoomMessage
    NotOurs,            // not a message of the game's meeting at all
    OtherVersion,       // of another room protocol
    Malformed,          // a line out of its place, an extra space, no final line end
    BadCredentials,     // an ICE user or password of other characters or length
    BadCandidate,       // a field of a candidate that does not parse strictly
    TooManyCandidates,  // over mostRoomCandidates
    NoCandidates,       // an offer with nothing to try
};

struct RoomDecoded {
    std::optional<RoomMessage> message;
    RoomMessageFault fault = RoomMessageFault::None;
};

// The message as text (the room carries text): a header line, then one line a field.
// The message must be valid (what decodeRoomMessage would take); an offer's candidates past
// mostRoomCandidates are left out.
std::string encodeRoomMessage(const RoomMessage& message);
RoomDecoded decodeRoomMessage(std::string_view text);

// "203.0.113.7" for 0xCB007107; the address parser's strict counterpart.
std::string formatIpv4(uint32_t address);
// Exactly four decimal octets 0..255 with no leading zeros, signs or spaces.
std::optional<uint32_t> parseIpv4(std::string_view text);
// A candidate's address that can be tried at all: not 0.0.0.0/8, not multicast or reserved
// (224.0.0.0 and above).
bool usableCandidateAddress(uint32_t address);

const char* candidateKindName(CandidateKind kind);

}  // namespace quindle
