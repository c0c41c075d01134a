// A host's address as a player types it or gives it to --join: a name or an IPv4 address,
// and a port after a colon when it is not the game's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quindle::online {

struct JoinAddress {
    std::string host;  // lower case
    uint16_t port = 0;
};

// The characters an address is made of: letters, digits, '.', '-' and one ':' before the port.
bool addressCharacter(char c);
// The longest address taken: a name and a port that still fit on one line of the screen.
constexpr size_t longestAddress = 60;

// "192.168.1.20", "my-host.example:47600". nullopt for anything else: an empty host, a
// character no name has, a second colon, a port that is not 1..65535 in plain digits, an
// address longer than longestAddress. Letters are taken in either case.
std::optional<JoinAddress> parseJoinAddress(const std::string& text, uint16_t defaultPort);
// Why a text is no address, in the screen font's characters ("THE PORT IS A NUMBER FROM 1 TO
// 65535"); "" when it is one.
std::string addressProblem(const std::string& text);
// 1..65535 in plain digits.
std::optional<uint16_t> parsePort(const std::string& text);

}  // namespace quindle::online
