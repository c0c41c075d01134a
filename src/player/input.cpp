// Reading a player's controls: one input action per tick from the player's control scheme.
#include "player/input.h"

namespace quindle {

namespace {

// Keyboard letters of the WASD scheme (virtual-key codes follow the character).
constexpr int keyA = 65, keyD = 68, keyS = 83, keyW = 87;
// A joypad axis must be strictly past this to count as a direction; exactly 0.5 is centred.
constexpr float axisThreshold = 0.5f;
constexpr int joyThrowButton = 0;

struct Controls {
    bool left = false, right = false, up = false, down = false, throwPressed = false;
};

Controls readKeys(Platform& p, int left, int right, int up, int down) {
    Controls c;
    c.left = p.keyDown(left) != 0;
    c.right = p.keyDown(right) != 0;
    c.up = p.keyDown(up) != 0;
    c.down = p.keyDown(down) != 0;
    return c;
}

Controls readJoypad(Platform& p, int port) {
    Controls c;
    const float x = p.joyAxisX(port);
    const float y = p.joyAxisY(port);
    c.left = x < -axisThreshold;
    c.right = x > axisThreshold;
    c.up = y < -axisThreshold;
    c.down = y > axisThreshold;
    c.throwPressed = p.joyHit(joyThrowButton, port) > 0;
    return c;
}

}  // namespace

void readPlayerInput(Game& game, int player) {
    PlayerState& ps = game.player(player);
    Platform& p = game.platform;
    ps.action = None;

    const int32_t scheme = player == 1 ? game.save.controlSchemeP1 : game.save.controlSchemeP2;
    Controls c;
    switch (scheme) {
        case SchemeWasdSpace:
            c = readKeys(p, keyA, keyD, keyW, keyS);
            c.throwPressed = p.keyHit(vk::Space) > 0;
            break;
        case SchemeCursorCtrl:
            c = readKeys(p, vk::Left, vk::Right, vk::Up, vk::Down);
            // Right Shift is asked only when right Ctrl had no press, so a Shift press made in
            // the same tick stays pending and throws again on the next tick.
            c.throwPressed = p.keyHit(vk::RightCtrl) > 0 || p.keyHit(vk::RightShift) > 0;
            break;
        case SchemeJoypad1:
            c = readJoypad(p, 0);
            break;
        case SchemeJoypad2:
            c = readJoypad(p, 1);
            break;
        default:
            return;  // an unknown scheme (from an edited save file) gives no input
    }

    // Later tests win: right beats left, down beats up, a diagonal beats its parts, and a
    // throw beats every direction.
    if (c.left) ps.action = Left;
    if (c.right) ps.action = Right;
    if (c.up) ps.action = Up;
    if (c.down) ps.action = Down;
    if (c.up && c.left) ps.action = UpLeft;
    if (c.up && c.right) ps.action = UpRight;
    if (c.down && c.left) ps.action = DownLeft;
    if (c.down && c.right) ps.action = DownRight;
    if (c.throwPressed) ps.action = Throw;
}

}  // namespace quindle
