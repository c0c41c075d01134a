// A player's input of one tick, as the round takes it, the network carries it and a replay
// keeps it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/game.h"

namespace quindle {

// One player's input of one tick: the action 0..9 of its controls and whether that player
// pressed Esc. Never a key code.
struct TickInput {
    InputAction action = InputAction::None;
    bool escape = false;

    friend bool operator==(const TickInput&, const TickInput&) = default;
    // One byte, as the network carries it and a replay keeps it: the action in the low four
    // bits, Esc in bit 4, the other bits 0.
    uint8_t toByte() const;
    // Nothing for a byte no input encodes to.
    static std::optional<TickInput> fromByte(uint8_t byte);
};
// Both players' inputs of one tick, player 1 first. Player 2's is unused in single player.
using TickInputs = std::array<TickInput, 2>;

}  // namespace quindle
