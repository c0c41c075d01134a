// The room code: its alphabet, drawing one, reading one typed.
#include "online/room_code.h"

namespace quindle::online {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The largest multiple of the alphabet's size a byte can hold: bytes at or above it would
// favour the first characters, so they are skipped.
constexpr unsigned unbiasedLimit = 256 / roomCodeAlphabet.size() * roomCodeAlphabet.size();

}  // namespace

bool roomCodeCharacter(char c) { return roomCodeAlphabet.find(upper(c)) != std::string_view::npos; }

std::optional<std::string> roomCodeFromRandom(const uint8_t* bytes, size_t count) {
    std::string code;
    for (size_t i = 0; i < count && code.size() < roomCodeLength; ++i) {
        if (bytes[i] >= unbiasedLimit) continue;
        code.push_back(roomCodeAlphabet[bytes[i] % roomCodeAlphabet.size()]);
    }
    if (code.size() < roomCodeLength) return std::nullopt;
    return code;
}

std::optional<std::string> parseRoomCode(std::string_view typed) {
    if (typed.size() != roomCodeLength) return std::nullopt;
    std::string code;
    for (char c : typed) {
        if (!roomCodeCharacter(c)) return std::nullopt;
        code.push_back(upper(c));
    }
    return code;
}

std::string roomNameOf(std::string_view code) {
    std::string name;
    for (char c : code) name.push_back(lower(c));
    return name;
}

}  // namespace quindle::online
