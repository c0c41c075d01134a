// The input of one pass of the round loop, read once: every key, button and stick is asked of
// the platform at most once a pass, when a step first needs it, and a press is used up by the
// first step that takes it, so the ticks, the end checks and the pause request of one pass
// share one reading.
#pragma once
#include <array>
#include <cstdint>
#include "platform/platform.h"
namespace quindle {
class PassInput {
public:
    explicit PassInput(Platform& p) : p_(p) {}

    // The presses of the key pending at the pass's reading; the first call takes them all,
    // later calls in the pass get 0.
    int takeKeyHits(int keyCode);
    bool keyHeld(int keyCode);
    int takeJoyHits(int button, int port);
    float joyAxisX(int port);
    float joyAxisY(int port);

private:
    static constexpr int keyCodes = 256;
    static constexpr int ports = 2;
    static constexpr int buttons = 1;  // the round uses the first button only
    enum Asked : uint8_t { NotAsked = 0, Taken = 1, Read = 2 };

    Platform& p_;
    std::array<uint8_t, keyCodes> hitsAsked_{};
    std::array<uint8_t, keyCodes> heldAsked_{};
    std::array<bool, keyCodes> held_{};
    std::array<uint8_t, ports * buttons> buttonAsked_{};
    std::array<uint8_t, ports> axisXAsked_{}, axisYAsked_{};
    std::array<float, ports> axisX_{}, axisY_{};
};
}  // namespace quindle
