// Reading a host's address and port strictly: nothing else gets to the network.
#include "online/net_address.h"

#include <cctype>

namespace quindle::online {

namespace {

// Checks an address text and splits it into host and port. The rules sit in addressProblem, which
// words the first one broken; parseJoinAddress takes a text only when that returns "", so what is
// accepted and what is explained stay in step. Both rely on parsePort for the port's range.
constexpr size_t longestPort = 5;
constexpr unsigned highestPort = 65535;

// Spelled out as ASCII ranges, so the locale has no say in what counts as a letter.
bool plainLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool addressCharacter(char c) { return plainLetterOrDigit(c) || c == '.' || c == '-' || c == ':'; }

std::optional<uint16_t> parsePort(const std::string& text) {
    // Five digits keep value at 99999 at most, so the sum cannot overflow before the range check.
    // Leading zeros count towards the length: "00080" gives 80, "000080" is refused.
    if (text.empty() || text.size() > longestPort) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > highestPort) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string addressProblem(const std::string& text) {
    if (text.empty()) return "NOTHING IS TYPED";
    if (text.size() > longestAddress) return "IT IS LONGER THAN 60 CHARACTERS";
    const size_t colon = text.find(':');
    // Without a colon the count is npos, and substr takes the whole text as the host.
    const std::string host = text.substr(0, colon);
    if (host.empty()) return "THE NAME BEFORE THE PORT IS EMPTY";
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        // The narrower port faults are told first, since parsePort would refuse them all alike.
        // For "a:1:2" the port is "1:2", which ends here.
        if (port.find(':') != std::string::npos) return "ONLY ONE COLON GOES BEFORE THE PORT";
        if (port.empty()) return "THE PORT AFTER THE COLON IS MISSING";
        for (const char c : port) {
            if (c < '0' || c > '9') return "THE PORT IS A NUMBER";
        }
        if (!parsePort(port)) return "THE PORT IS A NUMBER FROM 1 TO 65535";
    }
    for (const char c : host) {
        if (!plainLetterOrDigit(c) && c != '.' && c != '-') {
            return "A NAME HOLDS ONLY LETTERS DIGITS FULL STOPS AND HYPHENS";
        }
    }
    // A name's labels neither start nor end with a hyphen, and none is empty.
    if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos) {
        return "A PART OF THE NAME BETWEEN FULL STOPS IS EMPTY";
    }
    if (host.front() == '-' || host.find(".-") != std::string::npos ||
        host.find("-.") != std::string::npos || host.back() == '-') {
        return "NO PART OF A NAME STARTS OR ENDS WITH A HYPHEN";
    }
    return "";
}

std::optional<JoinAddress> parseJoinAddress(const std::string& text, uint16_t defaultPort) {
    if (!addressProblem(text).empty()) return std::nullopt;
    JoinAddress address;
    address.port = defaultPort;
    const size_t colon = text.find(':');
    // The dereference depends on the check above, where addressProblem already ran parsePort on
    // this same part.
    if (colon != std::string::npos) address.port = *parsePort(text.substr(colon + 1));
    address.host = text.substr(0, colon);
    for (char& c : address.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return address;
}

}  // namespace quindle::online
