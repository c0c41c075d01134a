// Reading a host's address and port strictly: nothing else gets to the network.
#include "online/net_address.h"

#include <cctype>

namespace quindle {

namespace {

// Checks a typed address character by character and splits it into host and port. parseJoinAddress
// cuts at the first colon, gives what follows to parsePort, then checks and lowers the host; a
// failure at any step yields nullopt, not a partial address.
constexpr size_t longestPort = 5;
constexpr unsigned highestPort = 65535;

bool plainLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool addressCharacter(char c) { return plainLetterOrDigit(c) || c == '.' || c == '-' || c == ':'; }

std::optional<uint16_t> parsePort(const std::string& text) {
    // Five digits reach 99999 at most, so the sum below cannot overflow; leading zeros pass, as in
    // 00080 for 80.
    if (text.empty() || text.size() > longestPort) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > highestPort) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<JoinAddress> parseJoinAddress(const std::string& text, uint16_t defaultPort) {
    if (text.empty() || text.size() > longestAddress) return std::nullopt;
    JoinAddress address;
    address.port = defaultPort;
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and this takes the whole text. A second colon lands in the
    // port text, where parsePort refuses it.
    std::string host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const auto port = parsePort(text.substr(colon + 1));
        if (!port) return std::nullopt;
        address.port = *port;
    }
    if (host.empty()) return std::nullopt;
    for (char& c : host) {
        if (!plainLetterOrDigit(c) && c != '.' && c != '-') return std::nullopt;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A name's labels neither start nor end with a hyphen, and none is empty.
    if (host.front() == '.' || host.back() == '.' || host.front() == '-' ||
        host.find("..") != std::string::npos || host.find(".-") != std::string::npos ||
        host.find("-.") != std::string::npos || host.back() == '-') {
        return std::nullopt;
    }
    address.host = host;
    return address;
}

}  // namespace quindle
