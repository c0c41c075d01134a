// The room's messages as text, and their strict reading.
#include "platform/room_message.h"

#include <array>

namespace quindle {
namespace {

// Turns a RoomMessage into lines of text and reads such text back, refusing whatever strays from
// the strict form. Decoding goes from coarse to fine: total size, header start, line ends and
// characters, version, then the fields, and the first check that fails decides the fault returned.
// The helpers keep no state and pass views into the caller's text, so whatever a message keeps is
// copied into its own strings.
constexpr std::string_view headerStart = "QUINDLE MEET ";
// In the order of CandidateKind: the enum's value is the index here, both when writing and when
// reading, so a change to one needs the same change in the other.
constexpr std::array<std::string_view, 4> kindNames = {"host", "srflx", "prflx", "relay"};

bool iceChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

bool iceChars(std::string_view s, size_t shortest, size_t longest) {
    if (s.size() < shortest || s.size() > longest) return false;
    for (char c : s)
        if (!iceChar(c)) return false;
    return true;
}

// Plain decimal digits, no sign, no leading zero (but "0"), at most the largest value given.
std::optional<uint64_t> parseDecimal(std::string_view s, uint64_t largest) {
    // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the
    // 64-bit sum before it is compared with the largest allowed.
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > largest) return std::nullopt;
    return value;
}

// Splits at single spaces: nullopt when there are not exactly `count` fields, or an empty one.
template <size_t N>
std::optional<std::array<std::string_view, N>> fields(std::string_view line) {
    std::array<std::string_view, N> out;
    for (size_t i = 0; i < N; ++i) {
        // The search sees only what is left of the line, so a doubled space shows up as a space at
        // position 0, or as a space inside the last field; both are refused.
        const size_t space = line.find(' ');
        if (i + 1 < N) {
            if (space == std::string_view::npos || space == 0) return std::nullopt;
            out[i] = line.substr(0, space);
            line.remove_prefix(space + 1);
        } else {
            if (space != std::string_view::npos || line.empty()) return std::nullopt;
            out[i] = line;
        }
    }
    return out;
}

std::optional<RoomCandidate> parseCandidate(std::string_view line) {
    const auto f = fields<5>(line);
    if (!f) return std::nullopt;
    RoomCandidate c;
    if (!iceChars((*f)[0], 1, longestFoundation)) return std::nullopt;
    c.foundation = std::string((*f)[0]);
    const auto priority = parseDecimal((*f)[1], 0xFFFFFFFFu);
    const auto address = parseIpv4((*f)[2]);
    const auto port = parseDecimal((*f)[3], 65535);
    // parseDecimal accepts a plain "0", so port 0 has to be refused here.
    if (!priority || !address || !port || *port == 0 || !usableCandidateAddress(*address))
        return std::nullopt;
    c.priority = static_cast<uint32_t>(*priority);
    c.address = *address;
    c.port = static_cast<uint16_t>(*port);
    size_t k = 0;
    while (k < kindNames.size() && kindNames[k] != (*f)[4]) ++k;
    if (k == kindNames.size()) return std::nullopt;
    // The position found is the kind itself: "relay" stands at 3, which is Relayed.
    c.kind = static_cast<CandidateKind>(k);
    return c;
}

RoomDecoded fault(RoomMessageFault f) { return RoomDecoded{std::nullopt, f}; }

}  // namespace

const char* candidateKindName(CandidateKind kind) {
    // Ends in a zero byte only because each view covers a whole string literal. The index is not
    // checked, so the kind must be one of the enum's own.
    return kindNames[static_cast<size_t>(kind)].data();
}

std::string formatIpv4(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<uint32_t> parseIpv4(std::string_view text) {
    uint32_t address = 0;
    for (int octet = 0; octet < 4; ++octet) {
        size_t end = text.find('.');
        if (octet == 3) {
            if (end != std::string_view::npos) return std::nullopt;
            end = text.size();
        } else if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const auto value = parseDecimal(text.substr(0, end), 255);
        if (!value || end > 3) return std::nullopt;
        address = address << 8 | static_cast<uint32_t>(*value);
        // No dot follows the last octet, and removing one character more than the view holds would
        // be undefined.
        text.remove_prefix(octet == 3 ? end : end + 1);
    }
    return address;
}

bool usableCandidateAddress(uint32_t address) {
    const uint32_t first = address >> 24;
    // Loopback and private addresses pass, so two games on one machine or home network can still
    // offer them.
    return first != 0 && first < 224;
}

std::string encodeRoomMessage(const RoomMessage& message) {
    std::string text(headerStart);
    text += std::to_string(roomProtocolVersion);
    if (message.kind == RoomMessageKind::Busy) return text + " BUSY\n";
    text += " OFFER\nU " + message.iceUser + "\nP " + message.icePassword + "\n";
    size_t n = 0;
    for (const RoomCandidate& c : message.candidates) {
        // Twelve candidates are written; the thirteenth finds n at 12 and ends the loop, which
        // keeps the offer within what the decoder takes.
        if (n++ == mostRoomCandidates) break;
        text += "C " + c.foundation + " " + std::to_string(c.priority) + " " +
                formatIpv4(c.address) + " " + std::to_string(c.port) + " " +
                candidateKindName(c.kind) + "\n";
    }
    return text;
}

RoomDecoded decodeRoomMessage(std::string_view text) {
    if (text.size() > longestRoomMessage) return fault(RoomMessageFault::TooLong);
    // substr stops at the end of a shorter text, which then simply compares unequal.
    if (text.substr(0, headerStart.size()) != headerStart) return fault(RoomMessageFault::NotOurs);
    text.remove_prefix(headerStart.size());

    // Every line, the last too, ends in one '\n'; a line has no other control character.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return fault(RoomMessageFault::Malformed);
        const std::string_view line = text.substr(0, end);
        // Only printable ASCII passes, so a tab or the '\r' of a CRLF line end makes the message
        // Malformed.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                return fault(RoomMessageFault::Malformed);
        lines.push_back(line);
        text.remove_prefix(end + 1);
    }
    if (lines.empty()) return fault(RoomMessageFault::Malformed);

    const auto header = fields<2>(lines[0]);
    if (!header) return fault(RoomMessageFault::Malformed);
    const auto version = parseDecimal((*header)[0], 65535);
    if (!version) return fault(RoomMessageFault::Malformed);
    // Compared before the word after it is looked at, so another version's unknown word is
    // reported as OtherVersion, not Malformed.
    if (*version != roomProtocolVersion) return fault(RoomMessageFault::OtherVersion);

    RoomMessage m;
    if ((*header)[1] == "BUSY") {
        if (lines.size() != 1) return fault(RoomMessageFault::Malformed);
        m.kind = RoomMessageKind::Busy;
        return RoomDecoded{m, RoomMessageFault::None};
    }
    if ((*header)[1] != "OFFER") return fault(RoomMessageFault::Malformed);
    // The header, U and P lines must exist before they are indexed, and the unsigned size() - 3
    // below relies on this too.
    if (lines.size() < 3) return fault(RoomMessageFault::Malformed);
    const auto user = fields<2>(lines[1]);
    const auto password = fields<2>(lines[2]);
    if (!user || !password || (*user)[0] != "U" || (*password)[0] != "P")
        return fault(RoomMessageFault::Malformed);
    if (!iceChars((*user)[1], shortestIceUser, longestIceUser) ||
        !iceChars((*password)[1], shortestIcePassword, longestIcePassword))
        return fault(RoomMessageFault::BadCredentials);
    m.iceUser = std::string((*user)[1]);
    m.icePassword = std::string((*password)[1]);
    if (lines.size() - 3 > mostRoomCandidates) return fault(RoomMessageFault::TooManyCandidates);
    for (size_t i = 3; i < lines.size(); ++i) {
        // With the prefix cut off, a second space after the C would lead the rest and fail as an
        // empty first field.
        if (lines[i].substr(0, 2) != "C ") return fault(RoomMessageFault::Malformed);
        auto candidate = parseCandidate(lines[i].substr(2));
        if (!candidate) return fault(RoomMessageFault::BadCandidate);
        m.candidates.push_back(std::move(*candidate));
    }
    if (m.candidates.empty()) return fault(RoomMessageFault::NoCandidates);
    return RoomDecoded{m, RoomMessageFault::None};
}

}  // namespace quindle
