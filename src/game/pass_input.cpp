// One reading of the round loop's input per pass: asked of the platform on first need.
#include "game/pass_input.h"

namespace quindle {

int PassInput::takeKeyHits(int keyCode) {
    // A code outside the table is simply asked each time, as the platform would be.
    if (keyCode < 0 || keyCode >= keyCodes) return p_.keyHit(keyCode);
    bool& asked = hitsAsked_[static_cast<size_t>(keyCode)];
    if (asked) return 0;  // taken earlier in this pass
    asked = true;
    return p_.keyHit(keyCode);
}

bool PassInput::keyHeld(int keyCode) {
    if (keyCode < 0 || keyCode >= keyCodes) return p_.keyDown(keyCode) != 0;
    const auto k = static_cast<size_t>(keyCode);
    if (!heldAsked_[k]) {
        heldAsked_[k] = true;
        held_[k] = p_.keyDown(keyCode) != 0;
    }
    return held_[k];
}

int PassInput::takeJoyHits(int button, int port) {
    if (button < 0 || button >= buttons || port < 0 || port >= ports) {
        return p_.joyHit(button, port);
    }
    bool& asked = buttonAsked_[static_cast<size_t>(port * buttons + button)];
    if (asked) return 0;
    asked = true;
    return p_.joyHit(button, port);
}

float PassInput::joyAxisX(int port) {
    if (port < 0 || port >= ports) return p_.joyAxisX(port);
    const auto i = static_cast<size_t>(port);
    if (!axisXAsked_[i]) {
        axisXAsked_[i] = true;
        axisX_[i] = p_.joyAxisX(port);
    }
    return axisX_[i];
}

float PassInput::joyAxisY(int port) {
    if (port < 0 || port >= ports) return p_.joyAxisY(port);
    const auto i = static_cast<size_t>(port);
    if (!axisYAsked_[i]) {
        axisYAsked_[i] = true;
        axisY_[i] = p_.joyAxisY(port);
    }
    return axisY_[i];
}

}  // namespace quindle
