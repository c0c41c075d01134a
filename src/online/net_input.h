// One player's input of one tick as the network carries it and a replay keeps it.
#pragma once

#include <cstdint>
#include <optional>

#include "game/game.h"

namespace quindle::online {

// One player's input of one tick, as the network carries it and a replay keeps it: the
// action 0..9 and whether that player pressed Esc. Never a key code.
struct NetInput {
    InputAction action = InputAction::None;
    bool escape = false;

    friend bool operator==(const NetInput&, const NetInput&) = default;
    // One byte: the action in the low four bits, Esc in bit 4, the other bits 0.
    uint8_t toByte() const;
    // Nothing for a byte no input encodes to.
    static std::optional<NetInput> fromByte(uint8_t byte);
};

}  // namespace quindle::online
