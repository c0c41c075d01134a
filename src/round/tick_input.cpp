// A player's input of one tick as one byte.
#include "round/tick_input.h"

namespace quindle {

namespace {

constexpr uint8_t actionBits = 0x0f;
constexpr uint8_t escapeBit = 0x10;
constexpr int32_t largestAction = static_cast<int32_t>(InputAction::Throw);

}  // namespace

uint8_t TickInput::toByte() const {
    return static_cast<uint8_t>(static_cast<uint8_t>(action) | (escape ? escapeBit : 0));
}

std::optional<TickInput> TickInput::fromByte(uint8_t byte) {
    // A stray high bit such as 0x20 is refused rather than masked off, so two bytes never decode
    // to the same input.
    if ((byte & ~(actionBits | escapeBit)) != 0) return std::nullopt;
    const int32_t action = byte & actionBits;
    // Four bits can hold 15 but actions end at 9, so 0x0a is refused before the cast.
    if (action > largestAction) return std::nullopt;
    return TickInput{static_cast<InputAction>(action), (byte & escapeBit) != 0};
}

}  // namespace quindle
