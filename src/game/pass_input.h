// The input of one pass of the round loop, read once: every key, button and stick is asked of
// the platform at most once a pass, when a step first needs it, and a press is used up by the
// first step that takes it, so the ticks, the end checks and the pause request of one pass
// share one reading.
#pragma once
#include <array>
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

    Platform& p_;
    // What has been asked this pass, and the held states and axes as they were then.
    std::array<bool, keyCodes> hitsAsked_{}, heldAsked_{}, held_{};
    std::array<bool, ports * buttons> buttonAsked_{};
    std::array<bool, ports> axisXAsked_{}, axisYAsked_{};
    std::array<float, ports> axisX_{}, axisY_{};
};
}  // namespace quindle
