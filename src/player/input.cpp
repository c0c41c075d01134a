// Reading a player's controls: one input action per tick from the player's control scheme.
#include "player/input.h"

namespace quindle {

namespace {

// A joypad axis must be strictly past this to count as a direction; exactly 0.5 is centred.
constexpr float axisThreshold = 0.5f;
constexpr int joyThrowButton = 0;

struct Controls {
    bool left = false, right = false, up = false, down = false, throwPressed = false;
};

Controls readKeys(PassInput& in, int left, int right, int up, int down) {
    Controls c;
    c.left = in.keyHeld(left);
    c.right = in.keyHeld(right);
    c.up = in.keyHeld(up);
    c.down = in.keyHeld(down);
    return c;
}

Controls readJoypad(PassInput& in, int port) {
    Controls c;
    const float x = in.joyAxisX(port);
    const float y = in.joyAxisY(port);
    c.left = x < -axisThreshold;
    c.right = x > axisThreshold;
    c.up = y < -axisThreshold;
    c.down = y > axisThreshold;
    c.throwPressed = in.takeJoyHits(joyThrowButton, port) > 0;
    return c;
}

}  // namespace

InputAction readPlayerInput(const Game& game, PassInput& in, int player) {
    using enum InputAction;
    InputAction action = None;

    const int32_t scheme = player == 1 ? game.save.controlSchemeP1 : game.save.controlSchemeP2;
    Controls c;
    switch (scheme) {
        case SchemeWasdSpace:
            c = readKeys(in, vk::A, vk::D, vk::W, vk::S);
            c.throwPressed = in.takeKeyHits(vk::Space) > 0;
            break;
        case SchemeCursorCtrl:
            c = readKeys(in, vk::Left, vk::Right, vk::Up, vk::Down);
            // Right Shift is asked only when right Ctrl had no press, so a Shift press made in
            // the same tick stays pending and throws again on the next tick.
            c.throwPressed =
                in.takeKeyHits(vk::RightCtrl) > 0 || in.takeKeyHits(vk::RightShift) > 0;
            break;
        case SchemeJoypad1:
            c = readJoypad(in, 0);
            break;
        case SchemeJoypad2:
            c = readJoypad(in, 1);
            break;
        default:
            return None;  // an unknown scheme (from an edited save file) gives no input
    }

    // Later tests win: right beats left, down beats up, a diagonal beats its parts, and a
    // throw beats every direction.
    if (c.left) action = Left;
    if (c.right) action = Right;
    if (c.up) action = Up;
    if (c.down) action = Down;
    if (c.up && c.left) action = UpLeft;
    if (c.up && c.right) action = UpRight;
    if (c.down && c.left) action = DownLeft;
    if (c.down && c.right) action = DownRight;
    if (c.throwPressed) action = Throw;
    return action;
}

}  // namespace quindle
