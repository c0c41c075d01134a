// The room code two players meet by: six characters the host's screen shows and the guest
// types, from an alphabet with no vowels (so no words) and none of the look-alikes 0/O and
// 1/I/L. A code names a room on the meeting server for one wait and is never used again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quindle::online {

constexpr std::string_view roomCodeAlphabet = "23456789BCDFGHJKMNPQRSTVWXZ";
constexpr size_t roomCodeLength = 6;

// Whether the character is one a code is made of, in either case.
bool roomCodeCharacter(char c);

// A code from the bytes given, which should come from the system's secure random source:
// each byte is either used for one character without bias or skipped. nullopt when the
// bytes ran out before six characters were found (ask again with fresh ones).
std::optional<std::string> roomCodeFromRandom(const uint8_t* bytes, size_t count);

// The code a player typed or gave to --join, in upper case: exactly six characters of the
// alphabet, in either case. nullopt for anything else (an address has a full stop or a colon;
// a code never does).
std::optional<std::string> parseRoomCode(std::string_view typed);

// The room's name on the meeting server: the code in lower case (the server folds room names).
std::string roomNameOf(std::string_view code);

}  // namespace quindle::online
